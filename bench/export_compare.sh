#!/usr/bin/env bash
# The cost of a compressed export batch, per file: `quenor-render --random any --seed 1 --count
# COUNT --format F --out-dir DIR` for Ogg, FLAC, MP3 and Opus (and WAV, which starts no encoder,
# and "levelled": 8-bit WAV at --loudness -16, two measures of each sound),
# timed as wall-clock time on one processor core (the encoder runs on the same core), in
# interleaved rounds; the least time of ROUNDS rounds (default 5) over COUNT files (default 200).
# With two programs, the speed-up of RENDER over BEFORE for each format. The files of both are
# compared byte for byte; Ogg and Opus only with COMPARE_OGG=1 (older builds drew an Ogg stream's
# serial number anew each run).
#
#   bash bench/export_compare.sh RENDER [BEFORE]
set -euo pipefail
ROUNDS=${ROUNDS:-5}
COUNT=${COUNT:-200}
CORE=${CORE:-2}
programs=("$(realpath "$1")")
[ -n "${2:-}" ] && programs+=("$(realpath "$2")")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quenor-export-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

results=$WORK/results
for format in wav levelled ogg flac mp3 opus; do
  for ((r = 0; r < ROUNDS; r++)); do
    order=("${programs[@]}")
    if ((r % 2 == 1 && ${#programs[@]} == 2)); then order=("${programs[1]}" "${programs[0]}"); fi
    for p in "${order[@]}"; do
      side=$([ "$p" = "${programs[0]}" ] && echo after || echo before)
      out=$WORK/$side-$format
      rm -rf "$out"
      start=$(date +%s%N)
      args=(--format "$format")
      [ "$format" = levelled ] && args=(--format wav --loudness -16)
      taskset -c "$CORE" "$p" -q --random any --seed 1 --count "$COUNT" "${args[@]}" \
        --out-dir "$out" >/dev/null 2>&1 || true
      end=$(date +%s%N)
      echo "$format $side $(((end - start) / 1000))" >>"$results"
    done
  done
  if ((${#programs[@]} == 2)) && [[ ${COMPARE_OGG:-0} = 1 || ($format != ogg && $format != opus) ]] &&
    ! diff -r "$WORK/after-$format" "$WORK/before-$format" >/dev/null
  then
    echo "$format: the files differ"
    exit 1
  fi
done
sort -k1,1 -k2,2 -k3n "$results" | awk -v count="$COUNT" '
  !(($1 " " $2) in least) { least[$1 " " $2] = $3; order[++n] = $1 " " $2 }
  END {
    for (i = 1; i <= n; i++) {
      split(order[i], k, " ")
      printf "%s %s: %.3f ms a file\n", k[1], k[2], least[order[i]] / 1000 / count
      if (k[2] == "after" && (k[1] " before") in least)
        printf "%s: %.2fx the speed of before\n", k[1], least[k[1] " before"] / least[order[i]]
    }
  }'
