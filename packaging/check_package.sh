#!/usr/bin/env bash
# Makes the Debian packages from the build (quenor, libquenor1, libquenor-dev) and checks them: their
# file lists (packaging/package-files.txt) and control fields, the programs of the unpacked tree (a
# WAV and an Ogg the same as the build's), a C program built against the unpacked library, the
# manual pages, and lintian (any error or warning fails).
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "$1" && pwd)
VERSION=$2
WORK=$(mktemp -d /tmp/quenor-package.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
failed=0
fail() { echo "package: $*"; failed=1; }

cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1 ||
  { cat "$WORK/cpack.log"; exit 1; }
ARCH=$(dpkg --print-architecture)
MULTIARCH=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
PACKAGES="quenor libquenor1 libquenor-dev"
for p in $PACKAGES; do
  [ -f "$WORK/out/${p}_${VERSION}_${ARCH}.deb" ] || { echo "package: no ${p}_${VERSION}_${ARCH}.deb"; ls "$WORK/out"; exit 1; }
done
[ "$(ls "$WORK/out"/*.deb | wc -l)" = 3 ] || fail "more packages than $PACKAGES: $(ls "$WORK/out")"
DEB="$WORK/out/quenor_${VERSION}_${ARCH}.deb"

# Every file of each package, and nothing else.
for p in $PACKAGES; do
  deb="$WORK/out/${p}_${VERSION}_${ARCH}.deb"
  dpkg-deb -c "$deb" | awk -v p="$p" '$1 !~ /^d/ {print p ": " $6}' | sed -e 's|: \./|: |' \
    -e "s|/$MULTIARCH/|/MULTIARCH/|"
  dpkg-deb -c "$deb" | awk '$2 != "root/root" {print "package: not owned by root: " $6; bad=1} END {exit bad}' ||
    failed=1
done | sort >"$WORK/files.txt"
diff -u "$SOURCE/packaging/package-files.txt" "$WORK/files.txt" || fail "their files are not the listed ones"

# The fields of each: name, version, architecture, section, maintainer, and what it depends on.
field() { dpkg-deb -f "$WORK/out/${1}_${VERSION}_${ARCH}.deb" "$2"; }
for p in $PACKAGES; do
  [ "$(field "$p" Package)" = "$p" ] || fail "Package: $(field "$p" Package), not $p"
  [ "$(field "$p" Version)" = "$VERSION" ] || fail "$p Version: $(field "$p" Version), not $VERSION"
  [ "$(field "$p" Architecture)" = "$ARCH" ] || fail "$p Architecture: $(field "$p" Architecture)"
  [ "$(field "$p" Maintainer)" = "The Quenor developers <quenor@example.org>" ] ||
    fail "$p Maintainer: $(field "$p" Maintainer)"
done
[ "$(field quenor Section)" = sound ] || fail "quenor Section: $(field quenor Section)"
[ "$(field libquenor1 Section)" = libs ] || fail "libquenor1 Section: $(field libquenor1 Section)"
[ "$(field libquenor-dev Section)" = libdevel ] || fail "libquenor-dev Section: $(field libquenor-dev Section)"
[ "$(field quenor Recommends)" = fonts-liberation ] || fail "Recommends: $(field quenor Recommends)"
has_versioned() {  # PACKAGE LIB...: PACKAGE's Depends names each LIB with a version
  local p=$1 depends
  depends=$(field "$p" Depends)
  shift
  for lib in "$@"; do
    [[ ", $depends," == *", $lib ("* ]] || fail "$p Depends without a versioned $lib: $depends"
  done
}
has_versioned quenor libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 \
  libsndfile1 libsamplerate0 libebur128-1
has_versioned libquenor1 libc6 libstdc++6
[[ "$(field libquenor1 Depends)" != *qt6* ]] || fail "libquenor1 depends on Qt"
[ "$(field libquenor-dev Depends)" = "libquenor1 (= $VERSION)" ] ||
  fail "libquenor-dev Depends: $(field libquenor-dev Depends)"
dpkg-deb -e "$WORK/out/libquenor1_${VERSION}_${ARCH}.deb" "$WORK/control"
[ "$(cat "$WORK/control/shlibs")" = "libquenor 1 libquenor1 (>= $VERSION)" ] ||
  fail "libquenor1 shlibs: $(cat "$WORK/control/shlibs")"
[ "$(cat "$WORK/control/triggers")" = "activate-noawait ldconfig" ] || fail "libquenor1 runs no ldconfig"
[ ! -e "$WORK/control/postinst" ] && [ ! -e "$WORK/control/postrm" ] || fail "libquenor1 has scripts"

for p in $PACKAGES; do dpkg -x "$WORK/out/${p}_${VERSION}_${ARCH}.deb" "$WORK/root"; done
ROOT="$WORK/root/usr"
# Each changelog's newest entry is this version; each copyright names the licence.
for p in $PACKAGES; do
  changelog_version=$(zcat "$ROOT/share/doc/$p/changelog.gz" | sed -n '1s/^quenor (\([^)]*\)).*/\1/p')
  [ "$changelog_version" = "$VERSION" ] || fail "$p changelog.gz starts with ${changelog_version:-nothing}"
  grep -q '^License: Expat' "$ROOT/share/doc/$p/copyright" || fail "$p copyright names no licence"
done
# Stripped: no symbol table in any program or shared library.
for program in "$ROOT"/bin/* "$ROOT/lib/$MULTIARCH/libquenor.so.1"; do
  readelf -S "$program" | grep -q '\.symtab' && fail "not stripped: ${program#"$WORK/root"}"
done

# The unpacked programs make what the build's make; the renderer finds its encoder beside itself.
cd "$WORK"
for out in sound.wav sound.ogg; do
  "$ROOT/bin/quenor-render" -q "$ROOT/share/quenor/chime.syn" "installed-$out" || fail "unpacked: $out"
  "$BUILD/quenor-render" -q "$SOURCE/presets/chime.syn" "build-$out" || fail "build: $out"
  /usr/bin/python3 "$SOURCE/packaging/same_sound_file.py" "installed-$out" "build-$out" ||
    fail "$out differs from the build's"
done
for program in quenor-render quenor-play quenor-encode; do
  [ "$("$ROOT/bin/$program" --version)" = "Quenor v$VERSION" ] || fail "$program --version"
  "$ROOT/bin/$program" --help | grep -q "^usage: $program " || fail "$program --help"
done

# A C program built against the unpacked libquenor-dev (through its quenor.pc), linked with the
# shared library and with the static one, renders the WAV quenor-render writes.
cat >"$WORK/render.c" <<'C'
#include <quenor.h>
#include <stdio.h>
int main(int argc, char** argv) {
  static unsigned char preset[4096];
  FILE* in = fopen(argv[1], "rb");
  size_t size = in ? fread(preset, 1, sizeof preset, in) : 0;
  void* wav = NULL;
  size_t wavSize = 0;
  if (argc != 3 || quenor_render_preset(preset, size, &wav, &wavSize) != QUENOR_OK) return 1;
  FILE* out = fopen(argv[2], "wb");
  if (!out || fwrite(wav, 1, wavSize, out) != wavSize || fclose(out) != 0) return 1;
  quenor_free(wav);
  return 0;
}
C
export PKG_CONFIG_PATH="$ROOT/lib/$MULTIARCH/pkgconfig"
[ "$(pkg-config --modversion quenor)" = "$VERSION" ] || fail "quenor.pc: $(pkg-config --modversion quenor)"
# shellcheck disable=SC2046
cc -o "$WORK/render-shared" "$WORK/render.c" $(pkg-config --cflags --libs quenor) &&
  cc -o "$WORK/render-static" "$WORK/render.c" $(pkg-config --cflags quenor) \
    "$ROOT/lib/$MULTIARCH/libquenor.a" $(pkg-config --static --libs-only-l quenor | sed 's/-lquenor//') ||
  fail "no program builds against libquenor-dev"
LD_LIBRARY_PATH="$ROOT/lib/$MULTIARCH" "$WORK/render-shared" "$ROOT/share/quenor/chime.syn" library.wav &&
  cmp -s library.wav build-sound.wav || fail "libquenor.so: not the WAV quenor-render writes"
"$WORK/render-static" "$ROOT/share/quenor/chime.syn" static.wav && cmp -s static.wav build-sound.wav ||
  fail "libquenor.a: not the WAV quenor-render writes"
[ -z "$(LD_LIBRARY_PATH="$ROOT/lib/$MULTIARCH" ldd "$WORK/render-shared" | grep 'libquenor.so.1 => .*'"$WORK")" ] &&
  fail "the program did not load the unpacked libquenor.so.1"

# The manual pages: each renders without a warning and has its sections.
for page in quenor quenor-render quenor-play quenor-encode; do
  file="$ROOT/share/man/man1/$page.1.gz"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" 2>"$WORK/man-warnings.txt") ||
    fail "man -l $page"
  [ -s "$WORK/man-warnings.txt" ] && { cat "$WORK/man-warnings.txt"; fail "man -l $page warns"; }
  for section in NAME SYNOPSIS DESCRIPTION EXAMPLES "SEE ALSO"; do
    grep -q "^$section" <<<"$text" || fail "$page.1 has no $section"
  done
  grep -qiE "^ *exit +status" <<<"$text" || fail "$page.1 gives no exit status"
done

# lintian: no error and no warning (its own notes on running as root aside).
lintian --fail-on error,warning "$WORK"/out/*.deb >"$WORK/lintian.txt" 2>&1 || {
  cat "$WORK/lintian.txt"
  fail "lintian"
}
grep -E '^(E|W):' "$WORK/lintian.txt" && fail "lintian reports errors or warnings"

[ $failed = 0 ] && echo "package: $(cd "$WORK/out" && echo *.deb) complete"
exit $failed
