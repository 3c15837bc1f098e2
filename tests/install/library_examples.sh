#!/usr/bin/env bash
# The library's examples in docs/library.md, built and run against an installation: the build is
# installed into a temporary prefix, the C example is compiled with the flags pkg-config gives
# from there and the Python example run with the prefix's packages, and each must write the
# sound quenor-render writes for the same seed. An installation that misses the header, a
# library, the pkg-config file or the Python package fails here.
#   library_examples.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD=$(cd "$1" && pwd)
SOURCE=$(cd "$2" && pwd)
PREFIX=$(mktemp -d /tmp/quenor-library.XXXXXX)
trap 'rm -rf "$PREFIX"' EXIT
cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null

# The first block of each language in the page, as a user would paste it.
block() { awk -v lang="$1" '$0 == "```" lang {on = 1; next} on && /^```/ {exit} on {print}' \
  "$SOURCE/docs/library.md"; }
mkdir "$PREFIX/work" "$PREFIX/expected"
block c >"$PREFIX/work/example.c"
block python >"$PREFIX/work/example.py"
[ -s "$PREFIX/work/example.c" ] && [ -s "$PREFIX/work/example.py" ] ||
  { echo "library: docs/library.md lost its examples"; exit 1; }

PCDIR=$(dirname "$(find "$PREFIX" -name quenor.pc | head -n1)")
[ -n "$PCDIR" ] || { echo "library: no quenor.pc installed"; exit 1; }
export PKG_CONFIG_PATH="$PCDIR"
cd "$PREFIX/work"
# shellcheck disable=SC2046  # the flags are words
cc -Wall -Werror -o example example.c $(pkg-config --cflags --libs quenor)
LD_LIBRARY_PATH="$(pkg-config --variable=libdir quenor)" ./example
"$PREFIX/bin/quenor-render" -q --random coin --seed 42 --out-dir "$PREFIX/expected"
cmp coin-42.wav "$PREFIX/expected/coin-42.wav"
# Linked statically, the program needs no library at run time.
# shellcheck disable=SC2046
cc -o example-static example.c $(pkg-config --cflags quenor) \
  "$(pkg-config --variable=libdir quenor)/libquenor.a" $(pkg-config --libs-only-l --static quenor | sed 's/-lquenor//')
rm coin-42.wav
./example-static
cmp coin-42.wav "$PREFIX/expected/coin-42.wav"

if [ -d "$BUILD/python/quenor" ]; then
  PYTHONPATH=$(dirname "$(find "$PREFIX" -path '*/dist-packages/quenor/__init__.py' | head -n1)")/..
  [ -d "$PYTHONPATH" ] || { echo "library: the Python package was not installed"; exit 1; }
  PYTHONPATH="$PYTHONPATH" /usr/bin/python3 example.py >python.out
  "$PREFIX/bin/quenor-render" -q --random laser --seed 7 --out-dir "$PREFIX/expected"
  "$PREFIX/bin/quenor-render" -q --rate 44100 --bits 16 "$PREFIX/expected/laser-7.syn" \
    "$PREFIX/expected/laser-7-44100.wav"
  cmp laser-7.wav "$PREFIX/expected/laser-7-44100.wav"
  grep -q '^(.*, 2) quenor:1:' python.out || { echo "library: the Python example printed:"; cat python.out; exit 1; }
fi
echo "library: the examples build and run against the installation"
