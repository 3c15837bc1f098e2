#!/usr/bin/env bash
# Checks that two builds of quenor-render write the same bytes: every preset in presets/ in
# each output format, a harmonic test tone, and 100 drawn presets of every kind. Meant to run
# beside the speed measurements, so that a faster build is known to make the same files.
#
#   bash bench/same_output.sh RENDER BEFORE
set -euo pipefail
cd "$(dirname "$0")/.."
RENDER=$(realpath "$1")
BEFORE=$(realpath "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quenor-same-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

for p in "$RENDER" "$BEFORE"; do
  out="$WORK/$([ "$p" = "$RENDER" ] && echo after || echo before)"
  for rate in 11025 22050 44100; do
    for bits in 8 16; do
      for channels in 1 2; do
        # A preset that fails the run (a sound file it cannot use) is written all the same.
        "$p" -q --rate "$rate" --bits "$bits" --channels "$channels" \
          --out-dir "$out/$rate-$bits-$channels" presets/*.syn 2>/dev/null || true
      done
    done
  done
  "$p" -q --harmonics 10,20,30,40,50,60,70,80,90,99,1,2,3,4,5,6 "$out/tone.wav"
  for kind in coin laser explosion jump powerup hit blip any; do
    "$p" -q --random "$kind" --seed 1 --count 100 --rate 44100 --bits 16 \
      --out-dir "$out/random" 2>/dev/null || true
  done
done
files=$(find "$WORK/after" -type f | wc -l)
if diff -r "$WORK/after" "$WORK/before" >/dev/null; then
  echo "same bytes in all $files files"
else
  diff -rq "$WORK/after" "$WORK/before" | head
  exit 1
fi
