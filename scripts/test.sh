#!/usr/bin/env bash
# Everything on a fresh Debian 12 machine: set-up, configure, build, every test.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=$(nproc)

bash scripts/setup-debian.sh

echo "== build (release)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$JOBS"
echo "== tests (release)"
ctest --test-dir build --output-on-failure -j "$JOBS"
