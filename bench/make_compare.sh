#!/usr/bin/env bash
# Whole-Make speed of two builds side by side (bench/engine_compare.sh with FILTER=Make/): every
# example preset, the heaviest patch and the three heaviest random draws, Made as quenor-render
# makes them, then (SHOWN=1) as the window makes them, its wave views drawn.
#
#   bash bench/make_compare.sh BENCH BEFORE
set -euo pipefail
here=$(dirname "$0")
FILTER='Make/' bash "$here/engine_compare.sh" "$@"
if [ "${SHOWN:-0}" = 1 ]; then FILTER='MakeShown/' bash "$here/engine_compare.sh" "$@"; fi
