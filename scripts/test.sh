#!/usr/bin/env bash
# Everything on a fresh Debian 12 machine: set-up, then five stages.
#   1. release: configure and build in build/, run every test;
#   2. sanitizers: the core and every test again with AddressSanitizer, UndefinedBehaviorSanitizer
#      and LeakSanitizer (gcc) in build-asan; any finding fails its test;
#   3. clang: the core's test programs alone built with clang in build-clang and run, so that
#      nothing the language leaves to the compiler (the order of evaluating arguments among
#      them) changes a sound or a roll;
#   4. web: the browser build (scripts/build-web.sh, emscripten) in build-web, the core's test
#      programs under node and the page in headless Chromium against the release quenor-render;
#   5. fuzz: each libFuzzer target (clang) for 15 seconds from its seed corpus (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)
# Each stage line says how long the run has taken so far; no test may take over 300 s (one that
# hangs fails its stage at that point instead of holding the run).

bash scripts/setup-debian.sh

echo "== format (clang-format --dry-run) [${SECONDS} s]"
bash scripts/format.sh --check

echo "== build (release) [${SECONDS} s]"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$JOBS"
echo "== tests (release) [${SECONDS} s]"
# A stage whose tests fail does not stop the others: the closing line counts them all, and the
# command then fails.
status=0
ctest --test-dir build --output-on-failure --timeout 300 -j "$JOBS" | tee build/ctest-summary.log || status=1

echo "== build (sanitizers: ASan, UBSan, LSan) [${SECONDS} s]"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENOR_SANITIZE=ON
cmake --build build-asan -j "$JOBS"
echo "== tests (sanitizers) [${SECONDS} s]"
# No single allocation above 1 GiB: a length read from a damaged file that reached the
# allocator aborts the test that fed it.
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:max_allocation_size_mb=1024:allocator_may_return_null=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan-suppressions.txt:print_suppressions=0 \
  ctest --test-dir build-asan --output-on-failure --timeout 300 -j "$JOBS" |
  tee build-asan/ctest-summary.log ||
  status=1

echo "== build (clang: the core's tests) [${SECONDS} s]"
CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUENOR_WINDOW=OFF -DQUENOR_AUDIO=OFF -DQUENOR_BENCH=OFF
cmake --build build-clang --target quenor_core_tests -j "$JOBS"
echo "== tests (clang) [${SECONDS} s]"
# The labels of the core's layers: the programs of the others are not built here.
ctest --test-dir build-clang --output-on-failure --timeout 300 -j "$JOBS" \
  -L '^(notify|engine|soundfiles|output|patch)$' | tee build-clang/ctest-summary.log || status=1

echo "== build (web: emscripten, the page) [${SECONDS} s]"
# A machine that cannot build or drive the page fails this stage, loudly: it never passes by
# running nothing.
web_logs=()
if QUENOR_JOBS=$JOBS bash scripts/build-web.sh; then
  echo "== tests (web: the core's tests under node, the page in headless Chromium) [${SECONDS} s]"
  ctest --test-dir build-web --output-on-failure --timeout 300 -j "$JOBS" | tee build-web/ctest-summary.log ||
    status=1
  web_logs=(build-web/ctest-summary.log)
else
  echo "web: FAILED: the browser build did not finish, so none of its tests ran"
  status=1
fi

echo "== fuzz (15 s a target) [${SECONDS} s]"
bash scripts/fuzz.sh 15 || status=1

bash scripts/test-summary.sh build/ctest-summary.log build-asan/ctest-summary.log \
  build-clang/ctest-summary.log "${web_logs[@]}"
echo "== done [${SECONDS} s]"
exit "$status"
