#!/usr/bin/env bash
# Formats every C++ file of the project with .clang-format; --check only reports files that differ
# (exit 1), which the test command runs.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
