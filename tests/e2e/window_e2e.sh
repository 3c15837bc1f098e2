#!/usr/bin/env bash
# End-to-end: the real window program under Xvfb, playing into its own PulseAudio null sink.
# Starts build/quenor with an example preset, clicks Make and Test with xdotool, and checks that
# the samples recorded from the sink's monitor are exactly those quenor-render makes from the
# same preset; rolls from the toolbar, brings the older sound of the sound list back and hears it,
# copies and pastes the sound as text; closes with Yes and cancels the save (the window stays);
# then closes the window and checks the settings file it wrote.
#   window_e2e.sh BUILD_DIR SOURCE_DIR HAS_AUDIO
# Exit 0 passed, 1 failed, 77 skipped (a tool missing, or no audio layer in the build).
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
HAS_AUDIO=${3:-0}
PRESET_NAME=blip.syn

skip() { echo "e2e: skipped: $*"; exit 77; }
fail() { echo "e2e: FAILED: $*"; exit 1; }

[ "$HAS_AUDIO" = 1 ] || skip "the program was built without the audio layer"
for tool in Xvfb xdotool pulseaudio parec; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
for program in quenor quenor-render quenor_e2e_tool; do
  [ -x "$BUILD/$program" ] || skip "$BUILD/$program is not built"
done
PRESET="$SOURCE/presets/$PRESET_NAME"
[ -f "$PRESET" ] || skip "no example preset $PRESET"

# In a sanitizer build, the desktop libraries' own blocks kept to the end are not our leaks.
export LSAN_OPTIONS="suppressions=$SOURCE/tests/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

WORK=$(mktemp -d /tmp/quenor-e2e.XXXXXX)
PIDS=()
finish() {
  # Ends what this script started, by pid, newest first.
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[i]}" 2>/dev/null || true
    wait "${PIDS[i]}" 2>/dev/null || true
  done
  if [ "${KEEP_E2E:-0}" = 1 ]; then echo "e2e: files kept in $WORK"; else rm -rf "$WORK"; fi
}
trap finish EXIT

waitFor() {  # waitFor SECONDS COMMAND...: polls until the command succeeds
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.1
  done
}

# ---- A PulseAudio server of our own with one null sink in the sound's format.
PULSE="$WORK/pulse"
mkdir -p "$PULSE"/{run,home,config,state}
chmod 700 "$PULSE/run"
: > "$WORK/client.conf"
SOCKET="$PULSE/run/native"
HOME="$PULSE/home" XDG_RUNTIME_DIR="$PULSE/run" PULSE_RUNTIME_PATH="$PULSE/run" \
  XDG_CONFIG_HOME="$PULSE/config" PULSE_STATE_PATH="$PULSE/state" PULSE_SERVER= \
  DBUS_SESSION_BUS_ADDRESS=disabled: DISPLAY= \
  pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --disallow-exit \
    --use-pid-file=no --realtime=no --high-priority=no --resample-method=trivial \
    --log-target="file:$PULSE/server.log" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$SOCKET" \
    -L "module-null-sink sink_name=quenor_e2e format=u8 rate=22050 channels=2 norewinds=1" \
    >"$PULSE/server.out" 2>&1 &
PIDS+=($!)
waitFor 10 test -S "$SOCKET" || skip "pulseaudio cannot run here: $(tail -3 "$PULSE/server.log" 2>/dev/null)"
export PULSE_SERVER="unix:$SOCKET" PULSE_SINK=quenor_e2e PULSE_CLIENTCONFIG="$WORK/client.conf"
export SDL_AUDIODRIVER=pulseaudio

# ---- A display of our own on a free number.
DISPLAY_NUMBER=
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUMBER=$n; break; fi
done
[ -n "$DISPLAY_NUMBER" ] || skip "no free display number"
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
waitFor 10 test -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" || skip "Xvfb did not start"
export DISPLAY=":$DISPLAY_NUMBER"
# The window goes to this display whatever platform the caller chose: with QT_QPA_PLATFORM=offscreen
# (as the widget tests export it) or a Wayland display it would never appear here.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# ---- Settings: no welcome box, the output format left at its default (22050 Hz, 8 bits,
# stereo), which the sink takes as it is.
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$XDG_CONFIG_HOME"
# Make on Change off, so that a change waits for Make and Export asks about it.
printf '[Quenor]\nFIRST_TIME=1\nMAKE_ON_CHANGE=0\n' >"$XDG_CONFIG_HOME/MORVADEL.INI"

"$BUILD/quenor-render" -q --rate 22050 --bits 8 --channels 2 --pcm "$PRESET" "$WORK/expected.pcm"
EXPECTED_BYTES=$(stat -c %s "$WORK/expected.pcm")
SOUND_SECONDS=$((EXPECTED_BYTES / 44100 + 1))

POSITIONS=$("$BUILD/quenor_e2e_tool" position 234 235 9052 tool:random.coin sound:1 2>"$WORK/positions.log" | tr '\n' ' ') || true
read -r MAKE_X MAKE_Y TEST_X TEST_Y X2_X X2_Y COIN_X COIN_Y OLDER_X OLDER_Y <<<"$POSITIONS"
[ -n "$OLDER_Y" ] || fail "the Make, Test, x2 and Coin buttons and the sound list's second row were not found: $(tail -5 "$WORK/positions.log")"

record() {  # record FILE: the sink's monitor, raw, in the sink's format, logged to FILE.log
  parec --server="$PULSE_SERVER" --device=quenor_e2e.monitor --format=u8 --rate=22050 \
    --channels=2 --latency-msec=20 --raw --verbose "$1" 2>"$1.log" &
  RECORDER=$!
  PIDS+=($RECORDER)
  # Recording has begun once the stream stands.
  waitFor 10 grep -q "Stream successfully created" "$1.log" ||
    fail "parec did not record: $(tail -3 "$1.log")"
}

# ---- The program, with the preset on its command line; the start sound is heard meanwhile.
# In a sanitizer build the X keyboard library hands strndup a counted, unterminated name, which
# the strict string check takes for an overflow: that check is left to the other tests.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
record "$WORK/start.raw"
sleep 0.5
"$BUILD/quenor" "$PRESET" >"$WORK/quenor.log" 2>&1 &
QUENOR=$!
PIDS+=($QUENOR)
findWindow() { WINDOW=$(xdotool search --onlyvisible --pid "$QUENOR" --name '^Quenor' 2>/dev/null | head -1); [ -n "$WINDOW" ]; }
waitFor 20 findWindow || fail "no window appeared: $(tail -5 "$WORK/quenor.log")"
# The preset is loaded once the window stands; its path then shows in the caption.
captionShown() { TITLE=$(xdotool getwindowname "$WINDOW" 2>/dev/null); [ "$TITLE" = "Quenor - [$PRESET]" ]; }
waitFor 20 captionShown || fail "caption is '$TITLE'"
sleep 2  # the start sound has played out
kill "$RECORDER"; wait "$RECORDER" 2>/dev/null || true
# 8-bit silence is 0x80: anything else was sound.
[ "$(tr -d '\200' <"$WORK/start.raw" | wc -c)" -gt 0 ] || fail "no start sound was heard"

record "$WORK/recorded.raw"
sleep 0.5

xdotool mousemove --window "$WINDOW" "$MAKE_X" "$MAKE_Y" click 1
sleep 1
xdotool mousemove --window "$WINDOW" "$TEST_X" "$TEST_Y" click 1
sleep $((SOUND_SECONDS + 2))
kill "$RECORDER"; wait "$RECORDER" 2>/dev/null || true

"$BUILD/quenor_e2e_tool" contains "$WORK/expected.pcm" "$WORK/recorded.raw" ||
  fail "the sound played is not the one quenor-render makes"

# ---- A roll from the toolbar is made and heard.
record "$WORK/roll.raw"
sleep 0.5
xdotool mousemove --window "$WINDOW" "$COIN_X" "$COIN_Y" click 1
sleep 3
kill "$RECORDER"; wait "$RECORDER" 2>/dev/null || true
[ "$(tr -d '\200' <"$WORK/roll.raw" | wc -c)" -gt 0 ] || fail "the toolbar's Coin roll was not heard"

# ---- The sound list (kept in the settings folder as it goes): the start-up preset, then the
# roll above it. A click on the older entry brings the preset's sound back, made and heard.
SOUNDS="$XDG_CONFIG_HOME/sounds.txt"
entryKinds() { tail -n +3 "$SOUNDS" 2>/dev/null | cut -f2 | tr '\n' ' '; }
waitFor 10 bash -c "[ \"\$(tail -n +3 '$SOUNDS' | cut -f2 | tr '\n' ' ')\" = 'coin preset ' ]" ||
  fail "the sound list holds '$(entryKinds)', not the roll above the preset"
record "$WORK/back.raw"
sleep 0.5
xdotool mousemove --window "$WINDOW" "$OLDER_X" "$OLDER_Y" click 1
sleep $((SOUND_SECONDS + 2))
kill "$RECORDER"; wait "$RECORDER" 2>/dev/null || true
"$BUILD/quenor_e2e_tool" contains "$WORK/expected.pcm" "$WORK/back.raw" ||
  fail "the older entry clicked did not bring the preset's sound back"

# ---- Copy Sound, another roll, Paste Sound: the pasted sound is the copied one, to the byte.
xdotool key --window "$WINDOW" ctrl+shift+c
sleep 0.3
xdotool mousemove --window "$WINDOW" "$COIN_X" "$COIN_Y" click 1
sleep 1
record "$WORK/paste.raw"
sleep 0.5
xdotool key --window "$WINDOW" ctrl+shift+v
sleep $((SOUND_SECONDS + 2))
kill "$RECORDER"; wait "$RECORDER" 2>/dev/null || true
"$BUILD/quenor_e2e_tool" contains "$WORK/expected.pcm" "$WORK/paste.raw" ||
  fail "Paste Sound did not give the copied sound"
PASTED=$(sed -n 3p "$SOUNDS" | cut -f2,5)
PRESET_TEXT=$(grep -P '^[01]\tpreset\t' "$SOUNDS" | head -1 | cut -f5)
[ "$PASTED" = "text	$PRESET_TEXT" ] || fail "the pasted entry is not the copied preset's text: $PASTED"

# ---- Export after a change asks for a Make first; Yes makes the sound again and writes it.
questionShown() { QUESTION=$(xdotool search --onlyvisible --pid "$QUENOR" --name '^Question$' 2>/dev/null | head -1); [ -n "$QUESTION" ]; }
dialogShown() { DIALOG=$(xdotool search --onlyvisible --pid "$QUENOR" --name '^Save Output As$' 2>/dev/null | head -1); [ -n "$DIALOG" ]; }
xdotool mousemove --window "$WINDOW" "$X2_X" "$X2_Y" click 1  # x2: the sound is twice as long
sleep 0.5
xdotool key --window "$WINDOW" ctrl+e
waitFor 10 dialogShown || fail "Export opened no file dialog"
sleep 0.5
xdotool key --window "$DIALOG" ctrl+a
xdotool type --window "$DIALOG" "$WORK/exported.wav"
xdotool key --window "$DIALOG" Return
waitFor 10 questionShown || fail "Export after a change did not ask to Make"
sleep 0.3
xdotool key --window "$QUESTION" y
waitFor 10 test -s "$WORK/exported.wav" || fail "Export wrote no file"
EXPORTED_BYTES=$(stat -c %s "$WORK/exported.wav")
[ "$(head -c 4 "$WORK/exported.wav")" = RIFF ] || fail "the exported file is no WAV"

# ---- Zoom 200 %: the window doubles and paints its panel. (A click on the panel's empty
# corner gives the window the keyboard again: there is no window manager to do it.)
xdotool mousemove --window "$WINDOW" 630 520 click 1
sleep 0.3
xdotool key --window "$WINDOW" ctrl+equal
sleep 0.5
xdotool key --window "$WINDOW" ctrl+equal
sleep 1.5
read -r ZOOM_W ZOOM_H < <(xdotool getwindowgeometry "$WINDOW" | awk '/Geometry/ { split($2, g, "x"); print g[1], g[2] }')
[ "${ZOOM_W:-0}" -ge 1200 ] || fail "at 200 % the window is ${ZOOM_W}x${ZOOM_H}"
import -window "$WINDOW" "$WORK/zoom200.png"
COLOURS=$(convert "$WORK/zoom200.png" -crop 100%x40%+0+300 +repage -format %k info:)
[ "$COLOURS" -gt 40 ] || fail "at 200 % the panel shows $COLOURS colours"

# ---- Closing, Yes, then Cancel in the Save Preset As dialog: the window stays with its edits.
saveDialogShown() { DIALOG=$(xdotool search --onlyvisible --pid "$QUENOR" --name '^Save Preset As$' 2>/dev/null | head -1); [ -n "$DIALOG" ]; }
"$BUILD/quenor_e2e_tool" close "$WINDOW"
waitFor 10 questionShown || fail "closing after changes did not ask about them"
xdotool key --window "$QUESTION" y
waitFor 10 saveDialogShown || fail "Yes opened no Save Preset As dialog"
sleep 0.5
xdotool key --window "$DIALOG" Escape
# (The dialog's window may stay known to X once closed; the close below, which a dialog still
# open would hold up, shows that it went.)
sleep 1.5
kill -0 "$QUENOR" 2>/dev/null || fail "the program ended though its save was cancelled"
findWindow || fail "the window went though its save was cancelled"
modifiedShown() { TITLE=$(xdotool getwindowname "$WINDOW" 2>/dev/null); [[ "$TITLE" == *"*" ]]; }
modifiedShown || fail "after the cancelled save the caption '$TITLE' shows no unsaved changes"

# ---- Closing: the changes are not saved (No), and the settings are written back.
closeAnswered() { questionShown && xdotool key --window "$QUESTION" n; }
"$BUILD/quenor_e2e_tool" close "$WINDOW"
waitFor 10 closeAnswered || fail "closing after changes did not ask about them"
waitFor 10 bash -c "! kill -0 $QUENOR 2>/dev/null" || fail "the program did not end after its window closed"
wait "$QUENOR" || fail "the program ended with code $?"
INI=$(cat "$XDG_CONFIG_HOME/MORVADEL.INI")
# The roll made a new, unnamed sound: PATCH names no file of it.
! grep -q "^PATCH=" <<<"$INI" || fail "the settings file names a file for the rolled sound:
$INI"
for line in "OUTPUT_RATE=302" "STEREO=1" "NUMBITS=0" "FIRST_TIME=1" "ZOOM=200"; do
  grep -qxF "$line" <<<"$INI" || fail "the settings file lacks '$line':
$INI"
done
echo "e2e: passed ($EXPECTED_BYTES bytes played as rendered; a toolbar roll heard; the older list entry and the pasted sound heard as rendered; a cancelled save kept the window; Export asked and wrote $EXPORTED_BYTES bytes; 200 % painted; settings written)"
