#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then builds the fuzz targets with clang and runs each one for FUZZ_SECONDS (default 15),
# one target per core at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DEXSONY_SANITIZE=ON -DEXSONY_TESTS=ON >/dev/null
cmake --build build-test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j"$jobs"
# Each fuzz target for a bounded time from the seeds kept in the repository
# (FUZZ_SECONDS=0 leaves fuzzing out).
if [ "${FUZZ_SECONDS:-15}" != 0 ]; then
  FUZZ_SECONDS=${FUZZ_SECONDS:-15} bash scripts/fuzz.sh
fi
