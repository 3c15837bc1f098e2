#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where:
#   check_install.sh BUILD_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
PREFIX=$(mktemp -d /tmp/quenor-install.XXXXXX)
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

missing=0
need() {
  if [ ! -s "$PREFIX/$1" ]; then echo "install: missing $1"; missing=1; fi
}
need bin/quenor
need bin/quenor-render
need bin/quenor-encode
need share/applications/quenor.desktop
need share/mime/packages/quenor-preset.xml
need share/icons/hicolor/48x48/apps/quenor.png
need share/icons/hicolor/256x256/apps/quenor.png
need share/quenor/Start.wav
need share/quenor/BLANK.SYN
for doc in reference introduction howto; do need "share/quenor/$doc.html"; done
for page in quenor quenor-play quenor-encode; do need "share/man/man1/$page.1.gz"; done
need share/doc/quenor/copyright
need share/doc/quenor/changelog.gz
[ -n "$(ls "$PREFIX"/share/quenor/*.syn 2>/dev/null)" ] || { echo "install: no example presets"; missing=1; }
grep -qx 'Categories=Audio;AudioVideo;' "$PREFIX/share/applications/quenor.desktop" ||
  { echo "install: desktop entry without its categories"; missing=1; }
grep -q 'MimeType=application/x-quenor-preset;' "$PREFIX/share/applications/quenor.desktop" ||
  { echo "install: desktop entry does not open presets"; missing=1; }
[ -x "$PREFIX/bin/quenor" ] && [ -x "$PREFIX/bin/quenor-render" ] || { echo "install: programs not executable"; missing=1; }
# The installed renderer works from its new place.
"$PREFIX/bin/quenor-render" -q "$PREFIX/share/quenor/blip.syn" "$PREFIX/blip.wav"
[ -s "$PREFIX/blip.wav" ] || { echo "install: the installed renderer made nothing"; missing=1; }
# ... and finds its encoder beside itself.
"$PREFIX/bin/quenor-render" -q "$PREFIX/share/quenor/blip.syn" "$PREFIX/blip.ogg"
[ -s "$PREFIX/blip.ogg" ] || { echo "install: the installed renderer encoded nothing"; missing=1; }
[ $missing = 0 ] && echo "install: complete"
exit $missing
