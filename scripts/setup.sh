#!/usr/bin/env bash
# Sets up a fresh machine, builds ex-sony and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DEXSONY_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)"

echo
echo "== ex-sony module"
build/ex-sony module
echo
echo "== ex-sony decode examples/sample.EDL"
build/ex-sony decode examples/sample.EDL
