#!/usr/bin/env bash
# Refreshes docs/screenshot.png: the window under Xvfb after Make of an example preset.
#   tests/e2e/screenshot.sh [BUILD_DIR] [PRESET]   (default build/ and presets/laser.syn)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD=$(cd "${1:-build}" && pwd)
PRESET=$(realpath "${2:-presets/laser.syn}")
WORK=$(mktemp -d /tmp/quenor-shot.XXXXXX)
PIDS=()
finish() {
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    kill "${PIDS[i]}" 2>/dev/null || true
    wait "${PIDS[i]}" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap finish EXIT

for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUMBER=$n; break; fi
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done
export DISPLAY=":$DISPLAY_NUMBER" XDG_CONFIG_HOME="$WORK/config"
# The window goes to this display whatever platform the caller chose: with QT_QPA_PLATFORM=offscreen
# (as the widget tests export it) or a Wayland display it would never appear here.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy  # nothing is played; the window only needs an output to start
mkdir -p "$XDG_CONFIG_HOME"
printf '[Quenor]\nFIRST_TIME=1\n' >"$XDG_CONFIG_HOME/MORVADEL.INI"

read -r MAKE_X MAKE_Y <<<"$("$BUILD/quenor_e2e_tool" position 234 2>/dev/null)"
"$BUILD/quenor" "$PRESET" >"$WORK/quenor.log" 2>&1 &
QUENOR=$!
PIDS+=($QUENOR)
WINDOW=
for _ in $(seq 100); do
  WINDOW=$(xdotool search --onlyvisible --pid "$QUENOR" --name '^Quenor' 2>/dev/null | head -1) || true
  [ -n "$WINDOW" ] && break
  sleep 0.1
done
[ -n "$WINDOW" ] || { echo "screenshot: no window"; cat "$WORK/quenor.log"; exit 1; }
sleep 1
xdotool mousemove --window "$WINDOW" "$MAKE_X" "$MAKE_Y" click 1
xdotool mousemove --window "$WINDOW" 700 20  # the pointer off the controls
sleep 2
import -window "$WINDOW" docs/screenshot.png
echo "screenshot: docs/screenshot.png ($(identify -format '%wx%h' docs/screenshot.png))"
