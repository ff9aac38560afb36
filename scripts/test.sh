#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Everything CI checks, warnings as errors throughout:
#   1. every C++ file follows .clang-format, every include docs/architecture.md's layering;
#   2. the Release build with GCC and tests on (build-release/), and every test;
#   3. the build with Clang under AddressSanitizer and UndefinedBehaviorSanitizer, which also
#      holds the fuzz targets (build-test/), and every test;
#   4. the Debian package installed, run and purged on a fresh bookworm (packaging/test-deb.sh;
#      skipped with a message where there is no root or no debootstrap; TEST_DEB=0 leaves it out);
#   5. each fuzz target for FUZZ_SECONDS (default 15), one target per core at a time
#      (FUZZ_SECONDS=0 leaves fuzzing out).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
jobs=$(nproc)

stage() { echo && echo "=== $* ($(date -u +%H:%M:%S))"; }

stage "format and layering"
bash scripts/check-format.sh
python3 scripts/check-layering.py

stage "Release build (GCC) and tests"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DEXSONY_TESTS=ON -DEXSONY_WERROR=ON
cmake --build build-release -j"$jobs"
ctest --test-dir build-release --output-on-failure -j"$jobs"

stage "sanitizer build (Clang) and tests"
# One Clang build under the sanitizers serves the tests and the fuzz targets: -O1 with line
# tables, instrumented for libFuzzer.
cmake -S . -B build-test -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
  -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" -DEXSONY_SANITIZE=ON -DEXSONY_FUZZ=ON \
  -DEXSONY_TESTS=ON -DEXSONY_WERROR=ON
cmake --build build-test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-test --output-on-failure -j"$jobs"

if [ "${TEST_DEB:-1}" != 0 ]; then
  stage "Debian package on a fresh bookworm"
  bash packaging/test-deb.sh build-release
fi

if [ "${FUZZ_SECONDS:-15}" != 0 ]; then
  stage "fuzzing"
  FUZZ_BUILD_DIR=build-test FUZZ_SECONDS=${FUZZ_SECONDS:-15} bash scripts/fuzz.sh
fi
stage "all checks passed"
