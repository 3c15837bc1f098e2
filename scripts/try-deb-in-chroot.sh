#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 minbase root and tries it there, as a user's
# clean system would have it: apt installs it with its dependencies, every example preset is
# rendered in every format with /proc not mounted (so the helpers are found without it), the
# files are compared with the build's, and the window starts on the offscreen platform.
#   sudo bash scripts/try-deb-in-chroot.sh [PACKAGE.deb]    (default build/package/quenor_*.deb)
# Needs root and the network (debootstrap from the configured Debian mirror); not run by the
# tests. The root is made under /var/tmp and removed at the end (KEEP_ROOT=1 keeps it).
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$PWD
[ "$(id -u)" -eq 0 ] || { echo "try-deb: needs root (debootstrap, chroot)"; exit 2; }
DEB=$(realpath "${1:-$(ls build/package/quenor_*.deb | tail -1)}")
[ -f "$DEB" ] || { echo "try-deb: no package (bash scripts/package-deb.sh makes it)"; exit 2; }
BUILD=$SOURCE/build

command -v debootstrap >/dev/null ||
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap >/dev/null
# The mirror this machine's apt is configured with.
MIRROR=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v security | head -1)
[ -n "$MIRROR" ] || MIRROR=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' /etc/apt/sources.list 2>/dev/null)
MIRROR=${MIRROR:-http://deb.debian.org/debian}

ROOT=$(mktemp -d /var/tmp/quenor-chroot.XXXXXX)
chmod 0755 "$ROOT"  # apt downloads as the user _apt, who must reach its folders
cleanup() {
  mountpoint -q "$ROOT/proc" && umount "$ROOT/proc"
  [ "${KEEP_ROOT:-0}" = 1 ] && { echo "try-deb: root kept in $ROOT"; return; }
  rm -rf --one-file-system "$ROOT"
}
trap cleanup EXIT
in_root() { chroot "$ROOT" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }

echo "== debootstrap --variant=minbase bookworm from $MIRROR"
start=$SECONDS
debootstrap --variant=minbase bookworm "$ROOT" "$MIRROR" >"$ROOT.debootstrap.log" 2>&1 || {
  tail -20 "$ROOT.debootstrap.log"
  echo "try-deb: debootstrap failed (log: $ROOT.debootstrap.log)"
  exit 1
}
rm -f "$ROOT.debootstrap.log"
echo "root made in $((SECONDS - start)) s: $(in_root dpkg-query -W -f '.\n' | wc -l) packages"

echo "== apt install ./$(basename "$DEB")"
cp "$DEB" "$ROOT/tmp/"
mount -t proc proc "$ROOT/proc"  # for apt and the maintainer scripts only
before=$(in_root dpkg-query -W -f '.\n' | wc -l)
start=$SECONDS
in_root apt-get update -q >/dev/null
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$DEB")" \
  >"$ROOT/tmp/apt.log" 2>&1 || { tail -20 "$ROOT/tmp/apt.log"; exit 1; }
after=$(in_root dpkg-query -W -f '.\n' | wc -l)
# The C library beside it, when it was made: dpkg's ldconfig trigger puts it in the loader's cache.
LIBDEB=$(ls "$(dirname "$DEB")"/libquenor1_*.deb 2>/dev/null | tail -1)
if [ -n "$LIBDEB" ]; then
  cp "$LIBDEB" "$ROOT/tmp/"
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "/tmp/$(basename "$LIBDEB")" \
    >>"$ROOT/tmp/apt.log" 2>&1 || { tail -20 "$ROOT/tmp/apt.log"; exit 1; }
fi
umount "$ROOT/proc"
echo "installed in $((SECONDS - start)) s: $((after - before)) packages with quenor" \
  "($(in_root dpkg-query -W -f '${Version}' quenor)); fonts-liberation:" \
  "$(in_root dpkg-query -W -f '${Status}' fonts-liberation 2>/dev/null || echo missing)"
echo "installed size: $(in_root dpkg-query -W -f '${Installed-Size}' quenor) KiB"
if [ -n "$LIBDEB" ]; then
  echo "libquenor1: $(in_root dpkg-query -W -f '${Status}' libquenor1); loader cache:" \
    "$(in_root ldconfig -p | grep -o 'libquenor.so.1 .*' || echo 'not in it')"
  in_root ldconfig -p | grep -q 'libquenor.so.1 ' || { echo "try-deb: libquenor.so.1 not in the cache"; exit 1; }
fi

echo "== without /proc"
if in_root test -e /proc/self/exe; then echo "try-deb: /proc is still there"; exit 1; fi
echo "/proc/self/exe: absent"

failures=0
echo "== every example preset in every format"
mkdir -p "$ROOT/tmp/out" /tmp/quenor-try-deb-build.$$
HOSTOUT=/tmp/quenor-try-deb-build.$$
presets=$(cd "$ROOT/usr/share/quenor" && ls ./*.syn | sed 's|^\./||')
for format in wav pcm ogg opus flac mp3; do
  made=0 same=0 line=""
  for preset in $presets; do
    name=${preset%.syn}
    if in_root quenor-render -q "/usr/share/quenor/$preset" "/tmp/out/$name.$format" \
      2>"$ROOT/tmp/err.txt"; then
      made=$((made + 1))
    else
      line+=" $name: $(head -1 "$ROOT/tmp/err.txt")"
      failures=$((failures + 1))
      continue
    fi
    "$BUILD/quenor-render" -q "$SOURCE/presets/$preset" "$HOSTOUT/$name.$format" 2>/dev/null &&
      /usr/bin/python3 "$SOURCE/packaging/same_sound_file.py" "$ROOT/tmp/out/$name.$format" \
        "$HOSTOUT/$name.$format" >/dev/null && same=$((same + 1))
  done
  total=$(wc -w <<<"$presets")
  printf '%-5s %d of %d written, %d the same as the build'"'"'s%s\n' "$format" "$made" "$total" "$same" "$line"
  [ "$same" = "$total" ] || failures=$((failures + 1))
done
# Loudness goes through quenor-encode --measure.
if in_root quenor-render -q -v --loudness -16 --bits 16 /usr/share/quenor/chime.syn /tmp/out/chime-16.ogg \
  >"$ROOT/tmp/loud.txt" 2>&1; then
  echo "--loudness -16: $(tr '\n' ' ' <"$ROOT/tmp/loud.txt")"
else
  echo "--loudness -16 failed: $(cat "$ROOT/tmp/loud.txt")"
  failures=$((failures + 1))
fi
rm -rf "$HOSTOUT"

echo "== a helper planted in the current folder is not run"
printf '#!/bin/sh\nprintf NOT-AN-OGG-FILE\n' >"$ROOT/tmp/quenor-encode"
chmod +x "$ROOT/tmp/quenor-encode"
if head -c4 "$ROOT/tmp/out/coin.ogg" | grep -q OggS &&
  in_root sh -c 'cd /tmp && quenor-render -q /usr/share/quenor/coin.syn planted.ogg' &&
  head -c4 "$ROOT/tmp/planted.ogg" | grep -q OggS; then
  echo "planted quenor-encode in /tmp ignored: /usr/bin/quenor-encode made planted.ogg"
else
  echo "try-deb: the planted helper was run"
  failures=$((failures + 1))
fi

echo "== the window (offscreen platform, no sound device but SDL's dummy output, 5 s)"
mkdir -p "$ROOT/root/.config"
printf '[Quenor]\nFIRST_TIME=1\n' >"$ROOT/root/.config/MORVADEL.INI"
set +e
in_root env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy timeout 5 quenor \
  /usr/share/quenor/coin.syn >"$ROOT/tmp/window.txt" 2>&1
status=$?
set -e
if [ $status = 124 ]; then
  echo "the window ran until stopped after 5 s$( [ -s "$ROOT/tmp/window.txt" ] && echo ", saying: $(head -3 "$ROOT/tmp/window.txt")")"
else
  echo "try-deb: the window ended with status $status: $(cat "$ROOT/tmp/window.txt")"
  failures=$((failures + 1))
fi
echo "without a display: $(in_root quenor 2>&1 | head -1) (status: $(in_root quenor >/dev/null 2>&1; echo $?))"
echo "man: $(in_root sh -c 'command -v man' >/dev/null && echo installed || echo "not installed (minbase);") pages: $(ls "$ROOT/usr/share/man/man1" | grep -c '^quenor')"

echo "== apt remove quenor libquenor1"
mount -t proc proc "$ROOT/proc"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q quenor ${LIBDEB:+libquenor1} >/dev/null 2>&1 &&
  ! in_root test -e /usr/bin/quenor-render && echo "removed" || { echo "try-deb: remove failed"; failures=$((failures + 1)); }
umount "$ROOT/proc"

echo "try-deb: $failures failure(s)"
[ $failures = 0 ]
