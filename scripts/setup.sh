#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Sets up a fresh machine, builds ex-sony and runs the main job: exporting the bundled example
# timeline examples/demo.json as a Sony BVE EDL and showing the result decoded.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DEXSONY_TESTS=OFF
cmake --build build -j"$(nproc)"

# The demo keeps its stored choices inside build/, so it always starts from the first-run
# defaults and leaves the user's own preferences alone.
export XDG_CONFIG_HOME="$PWD/build/demo-config"
echo
echo "== build/ex-sony export examples/demo.json -o build/demo.EDL"
build/ex-sony export examples/demo.json -o build/demo.EDL --broll-output build/demo.EDL.BREEL
echo
echo "== build/ex-sony decode build/demo.EDL"
build/ex-sony decode build/demo.EDL
