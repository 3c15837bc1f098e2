#!/usr/bin/env bash
# Engine speed of two builds side by side: the Render benchmarks of each quenor_bench, run in
# interleaved rounds on one processor core, as the least and the median time a frame.
#
#   bash bench/engine_compare.sh BENCH [BEFORE]
#
# BENCH is a build's quenor_bench (e.g. build/quenor_bench), BEFORE another build's. ROUNDS
# (default 16) rounds, each running every program once for MIN_TIME seconds (default 0.1) a
# benchmark, pinned to core CORE (default 2). On a shared or virtual machine the least time is
# the figure to compare; the median shows how noisy the rounds were.
set -euo pipefail
ROUNDS=${ROUNDS:-16}
MIN_TIME=${MIN_TIME:-0.1}
CORE=${CORE:-2}
programs=("$(realpath "$1")")
[ -n "${2:-}" ] && programs+=("$(realpath "$2")")

for ((r = 0; r < ROUNDS; r++)); do
  for p in "${programs[@]}"; do
    taskset -c "$CORE" "$p" --benchmark_filter='Render/' --benchmark_min_time="$MIN_TIME" \
      2>/dev/null |
      awk -v p="$p" '/^Render/ {
        for (i = 1; i <= NF; i++)
          if ($i ~ /^time_per_frame=/) { v = substr($i, 16); sub(/ns$/, "", v); print p, $1, v }
      }'
  done
done | sort -k1,2 -k3n | awk '
  { key = $1 " " $2; values[key] = values[key] " " $3 }
  END {
    for (key in values) {
      n = split(values[key], v, " ")
      printf "%s: least %.2f ns/frame, median %.2f\n", key, v[1], v[int((n + 1) / 2)]
    }
  }' | sort
