#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running Quenor needs.
# Idempotent; run as root (or through sudo). Packages already present are left as they are.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  # the window: Qt 6 Widgets, "Arial" metrics, and Xvfb + xdotool + imagemagick for screenshots
  # and end-to-end runs
  qt6-base-dev fonts-liberation xvfb xauth xdotool imagemagick
  # the accessibility test: its own D-Bus session and AT-SPI bus, asked from Python
  at-spi2-core gir1.2-atspi-2.0 python3-gi dbus-daemon
  # the end-to-end test's helper closes the window as a window manager does (Xlib)
  libx11-dev
  # sound output through SDL2; the playback tests run a private PulseAudio server and parec
  libsdl2-dev pulseaudio pulseaudio-utils
  # compressed export (Ogg Vorbis, Opus, FLAC, MP3), Opus's 48000 Hz, and loudness (EBU R128)
  libsndfile1-dev libsamplerate0-dev libebur128-dev
  # a device that grants another rate than the one asked for: ALSA's AC-3 encoder (48 kHz only)
  libasound2-plugins
  # the file writer's order of system calls (fsync before rename), traced in the tests
  strace
  # the browser build (scripts/build-web.sh) and its tests in headless Chromium
  emscripten nodejs chromium
  # the Python module over libquenor, its sample arrays and its tests (/usr/bin/python3)
  python3-dev python3-pybind11 pybind11-dev python3-numpy python3-pytest
  # the Debian package (scripts/package-deb.sh) and its test: CPack's dependency list, the
  # manual page made from --help, the package's checker, and /usr/bin/python3 for comparing Ogg
  # files
  dpkg-dev help2man lintian man-db python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
