#!/usr/bin/env bash
# Engine speed of two builds side by side: the Render benchmarks of each quenor_bench, run in
# interleaved rounds on one processor core, as the least and the median time a frame, and the
# speed-up of BENCH over BEFORE (BEFORE's least time a frame / BENCH's: seconds of sound per
# second of processor time, after against before).
#
#   bash bench/engine_compare.sh BENCH [BEFORE]
#
# BENCH is a build's quenor_bench (e.g. build/quenor_bench), BEFORE another build's; to compare
# the engines alone, build BEFORE with the same bench/engine_bench.cpp. ROUNDS (default 16)
# rounds, each running every program once for MIN_TIME seconds (default 0.1) a benchmark, the
# programs' order swapped every other round, pinned to core CORE (default 2). REPEATS (default 1)
# repeats the whole measurement and prints each repeat's figures, then the median speed-up of the
# repeats. FILTER (default Render/) picks the benchmarks: Make/ for whole Makes as quenor-render
# runs them, MakeShown/ with the wave views drawn (bench/make_compare.sh runs both). The heaviest
# random draws are those BEFORE ranks heaviest (the first program when there is one), passed to
# both as QUENOR_HEAVY_SEEDS, so both measure the same sounds. On a shared or virtual machine the
# least time is the figure to compare; the median shows how noisy the rounds were.
set -euo pipefail
ROUNDS=${ROUNDS:-16}
MIN_TIME=${MIN_TIME:-0.1}
CORE=${CORE:-2}
REPEATS=${REPEATS:-1}
FILTER=${FILTER:-Render/}
programs=("$(realpath "$1")")
[ -n "${2:-}" ] && programs+=("$(realpath "$2")")
if [ -z "${QUENOR_HEAVY_SEEDS:-}" ]; then
  QUENOR_HEAVY_SEEDS=$(taskset -c "$CORE" "${programs[-1]}" --benchmark_list_tests=true |
    sed -n 's|^Render/any-\([0-9]*\)$|\1|p' | paste -sd, -)
  echo "heaviest draws of --random any --seed 1 --count 300: seeds $QUENOR_HEAVY_SEEDS"
fi
export QUENOR_HEAVY_SEEDS

# One measurement: "program benchmark least median" lines.
measure() {
  for ((r = 0; r < ROUNDS; r++)); do
    local order=("${programs[@]}")
    if ((r % 2 == 1 && ${#programs[@]} == 2)); then order=("${programs[1]}" "${programs[0]}"); fi
    for p in "${order[@]}"; do
      taskset -c "$CORE" "$p" --benchmark_filter="$FILTER" --benchmark_min_time="$MIN_TIME" \
        2>/dev/null |
        awk -v p="$p" -v prefix="${FILTER%%/*}/" 'index($1, prefix) == 1 {
          for (i = 1; i <= NF; i++)
            if ($i ~ /^time_per_frame=/) { v = substr($i, 16); sub(/ns$/, "", v); print p, $1, v }
        }'
    done
  done | sort -k1,2 -k3n | awk '
    { key = $1 " " $2; values[key] = values[key] " " $3 }
    END {
      for (key in values) {
        n = split(values[key], v, " ")
        print key, v[1], v[int((n + 1) / 2)]
      }
    }' | sort
}

speedups=$(mktemp)
trap 'rm -f "$speedups"' EXIT
for ((rep = 1; rep <= REPEATS; rep++)); do
  ((REPEATS > 1)) && echo "repeat $rep of $REPEATS:"
  result=$(measure)
  awk '{ printf "%s %s: least %.2f ns/frame, median %.2f\n", $1, $2, $3, $4 }' <<<"$result"
  if ((${#programs[@]} == 2)); then
    awk -v after="${programs[0]}" -v before="${programs[1]}" '
      $1 == after { a[$2] = $3 }
      $1 == before { b[$2] = $3 }
      END { for (k in a) if (k in b) printf "%s: %.2fx the speed of before\n", k, b[k] / a[k] }' \
      <<<"$result" | sort | tee -a "$speedups"
  fi
done
if ((REPEATS > 1 && ${#programs[@]} == 2)); then
  echo "median over $REPEATS repeats:"
  sort -k1,1 -k2n "$speedups" | awk '
    { sub(/x$/, "", $2); key = $1; values[key] = values[key] " " $2 }
    END {
      for (key in values) {
        n = split(values[key], v, " ")
        printf "%s %.2fx (least %.2f, most %.2f)\n", key, v[int((n + 1) / 2)], v[1], v[n]
      }
    }' | sort
fi
