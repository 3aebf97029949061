#!/usr/bin/env bash
# Builds with coverage, runs the whole test suite and prints line and branch coverage of src/.
#   tests/coverage.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-cov}
if ! command -v gcovr >/dev/null; then
  echo "skipped: coverage needs gcovr (Debian package gcovr)"
  exit 2
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTOPOSORT_COVERAGE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
find "$build" -name '*.gcda' -delete
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" | tail -3
# Branches that only exception unwinding or the compiler's own checks can take aren't ours.
gcovr --root "$root" --object-directory "$build" --filter "$root/src/" \
  --exclude-throw-branches --exclude-unreachable-branches \
  --branches --txt - --print-summary
gcovr --root "$root" --object-directory "$build" --filter "$root/src/" \
  --exclude-throw-branches --exclude-unreachable-branches --txt - --print-summary
