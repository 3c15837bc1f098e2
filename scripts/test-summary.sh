#!/usr/bin/env bash
# The closing line of the test command over ctest logs: "tests: N passed, N skipped, N failed".
# ctest's own summary counts a skipped test among the passed ones ("100% tests passed, 0 tests
# failed out of N"); the skipped ones are those it lists as "(Skipped)" under "did not run".
#   test-summary.sh LOG...
set -euo pipefail
total=0 failed=0 skipped=0
for log in "$@"; do
  read -r f t < <(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1 \2/p' "$log" |
                  tail -1) || true
  [ -n "${t:-}" ] || { echo "tests: no ctest summary in $log"; exit 1; }
  s=$(grep -cE '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
  total=$((total + t)) failed=$((failed + f)) skipped=$((skipped + s))
done
echo "tests: $((total - failed - skipped)) passed, $skipped skipped, $failed failed"
