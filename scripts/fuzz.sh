#!/usr/bin/env bash
# Builds the libFuzzer targets (clang; the core with ASan and UBSan) in build-fuzz, writes their
# seed corpora to build-fuzz/corpus/<target>, and runs each target for the given number of
# seconds. Fails when any target finds a crash, a leak, a time-out or an oversized allocation;
# the input that did it is kept in build-fuzz/artifacts/<target>/.
#   bash scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]
# Defaults: 15 seconds; preset_fuzz, oscillator_file_fuzz, wave_fuzz, wave_file_fuzz,
# make_fuzz and encode_fuzz (quenor-encode's input).
# QUENOR_FUZZ_WORKERS=N runs N processes per target side by side (each for SECONDS).
# The inputs under tests/fuzz/regressions/<target>/ are run first, as part of the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-15}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(preset_fuzz oscillator_file_fuzz wave_fuzz wave_file_fuzz make_fuzz encode_fuzz)
workers=${QUENOR_FUZZ_WORKERS:-1}
build=$root/build-fuzz

echo "== fuzz: build (clang, libFuzzer, ASan + UBSan)"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUENOR_FUZZ=ON -DQUENOR_BENCH=OFF >/dev/null
cmake --build "$build" --target quenor_fuzz_targets -j "$(nproc)"
bash scripts/make-seed-corpus.sh "$build" "$build/corpus"

status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  dirs=("$corpus")
  [ -d "$root/tests/fuzz/regressions/$target" ] && dirs+=("$root/tests/fuzz/regressions/$target")
  args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=256
        -print_final_stats=1 -artifact_prefix="$artifacts/")
  [ -f "$root/tests/fuzz/$target.dict" ] && args+=(-dict="$root/tests/fuzz/$target.dict")
  # An empty working folder: file names inside presets open nothing there.
  work=$(mktemp -d)
  before=$(find "$artifacts" -type f | wc -l)
  rc=0
  if [ "$workers" -gt 1 ]; then
    (cd "$work" && "$build/$target" "${args[@]}" -jobs="$workers" -workers="$workers" \
      "${dirs[@]}" >/dev/null 2>&1) || rc=$?
  else
    (cd "$work" && "$build/$target" "${args[@]}" "${dirs[@]}" 2>"$work/fuzz-0.log") || rc=$?
  fi
  runs=$(cat "$work"/fuzz-*.log 2>/dev/null | awk '/stat::number_of_executed_units/ {s += $2} END {print s + 0}')
  after=$(find "$artifacts" -type f | wc -l)
  if [ "$rc" -ne 0 ] || [ "$after" -ne "$before" ]; then
    echo "fuzz: $target FAILED (exit $rc); inputs in $artifacts:"
    find "$artifacts" -type f -newer "$work" -printf '  %p\n'
    tail -n 40 "$work"/fuzz-*.log 2>/dev/null | grep -v '^$' | tail -n 60
    status=1
  else
    echo "fuzz: $target: $runs runs clean in ${seconds} s x $workers process(es), $(find "$corpus" -type f | wc -l) corpus files"
  fi
  rm -rf "$work"
done
exit $status
