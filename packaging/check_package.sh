#!/usr/bin/env bash
# Makes the Debian package from the build and checks it: its file list (packaging/package-files.txt)
# and control fields, the programs of the unpacked tree (a WAV and an Ogg the same as the build's),
# the manual pages, and lintian (any error or warning fails).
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
DEB="$WORK/out/quenor_${VERSION}_${ARCH}.deb"
[ -f "$DEB" ] || { echo "package: no $DEB"; ls "$WORK/out"; exit 1; }

# Every file, and nothing else.
dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort >"$WORK/files.txt"
diff -u "$SOURCE/packaging/package-files.txt" "$WORK/files.txt" || fail "its files are not the listed ones"
dpkg-deb -c "$DEB" | awk '$2 != "root/root" {print "package: not owned by root: " $6; bad=1} END {exit bad}' ||
  failed=1

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = quenor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), not $VERSION"
[ "$(field Architecture)" = "$ARCH" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ "$(field Recommends)" = fonts-liberation ] || fail "Recommends: $(field Recommends)"
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsdl2-2.0-0 libsndfile1 \
  libsamplerate0 libebur128-1; do
  [[ ", $depends," == *", $lib ("* ]] || fail "Depends without a versioned $lib: $depends"
done
[ "$(dpkg-deb -f "$DEB" Maintainer)" = "The Quenor developers <quenor@example.org>" ] ||
  fail "Maintainer: $(field Maintainer)"

dpkg -x "$DEB" "$WORK/root"
ROOT="$WORK/root/usr"
# The changelog's newest entry is this version.
changelog_version=$(zcat "$ROOT/share/doc/quenor/changelog.gz" | sed -n '1s/^quenor (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$VERSION" ] || fail "changelog.gz starts with ${changelog_version:-nothing}"
grep -q '^License: Expat' "$ROOT/share/doc/quenor/copyright" || fail "copyright names no licence"
# Stripped: no symbol table in any program.
for program in "$ROOT"/bin/*; do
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
[ "$("$ROOT/bin/quenor-render" --version)" = "Quenor v$VERSION" ] || fail "quenor-render --version"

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
lintian --fail-on error,warning "$DEB" >"$WORK/lintian.txt" 2>&1 || {
  cat "$WORK/lintian.txt"
  fail "lintian"
}
grep -E '^(E|W):' "$WORK/lintian.txt" && fail "lintian reports errors or warnings"

[ $failed = 0 ] && echo "package: $(basename "$DEB") complete"
exit $failed
