#!/usr/bin/env bash
# The window as a screen reader finds it: Xvfb, a D-Bus session and accessibility bus of its own,
# and accessibility_check.py asking over AT-SPI. Skipped (77) without Xvfb, xdotool, the bus
# launcher or Python's Atspi bindings.
#   tests/e2e/accessibility_e2e.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
LAUNCHER=/usr/libexec/at-spi-bus-launcher
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "accessibility: no $tool"; exit 77; }
done
[ -x "$LAUNCHER" ] || { echo "accessibility: no $LAUNCHER"; exit 77; }
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
  { echo "accessibility: no python3-gi with Atspi"; exit 77; }

WORK=$(mktemp -d /tmp/quenor-a11y.XXXXXX)
XVFB=
finish() {
  if [ -n "$XVFB" ]; then kill "$XVFB" 2>/dev/null || true; wait "$XVFB" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap finish EXIT
for n in $(seq 150 199); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUMBER=$n; break; fi
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1920x1080x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.1; done
export DISPLAY=":$DISPLAY_NUMBER" XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORM=xcb
export SDL_AUDIODRIVER=dummy QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# In a sanitizer build the X keyboard library hands strndup a counted, unterminated name, which
# the strict string check takes for an overflow: that check is left to the other tests; the
# desktop libraries' blocks kept to the end are not our leaks.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
export LSAN_OPTIONS="suppressions=$SOURCE/tests/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
unset WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME"
printf '[Quenor]\nFIRST_TIME=1\n' >"$XDG_CONFIG_HOME/MORVADEL.INI"
export BUILD SOURCE WORK LAUNCHER
# Inside the session: the accessibility bus, the window, the check; each ended by its pid.
dbus-run-session -- bash -c '
  "$LAUNCHER" --launch-immediately >"$WORK/bus.log" 2>&1 & BUS=$!
  "$BUILD/quenor" >"$WORK/quenor.log" 2>&1 & QUENOR=$!
  status=0
  /usr/bin/python3 "$SOURCE/tests/e2e/accessibility_check.py" || status=$?
  kill $QUENOR 2>/dev/null; wait $QUENOR 2>/dev/null
  kill $BUS 2>/dev/null; wait $BUS 2>/dev/null
  [ $status -eq 0 ] || cat "$WORK/quenor.log"
  exit $status
'
