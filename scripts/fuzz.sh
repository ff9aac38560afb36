#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each one for FUZZ_SECONDS seconds (default 30), as many at once as there are cores
# (FUZZ_JOBS), from seeds made of the inputs the tests use: the examples, the test documents,
# CMX lists and OpenTimelineIO timelines, the documents those import as, the EDLs all of them
# export, and every input kept under tests/data/fuzz/TARGET/ (which the reliability tests
# replay). New inputs go to a temporary folder; an input that fails is written to
# build-fuzz/findings/ and the script exits non-zero: keep it under tests/data/fuzz/TARGET/.
#
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh               every target for ten minutes
#   FUZZ_SECONDS=600 bash scripts/fuzz.sh export_fuzz   one target
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=$(nproc)

targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(document_fuzz decode_fuzz export_fuzz)
  for importer in cmx otio sony; do
    if [ -f "fuzz/import_${importer}_fuzz.cpp" ]; then
      targets+=("import_${importer}_fuzz")
    fi
  done
fi

# -O1 with line tables: quick to build, fast enough to fuzz, and stack traces with lines. A
# build folder already set up for fuzzing (scripts/test.sh's, which holds the tests too) is
# used as it is.
if ! grep -qs '^EXSONY_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Fuzz \
    -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DEXSONY_SANITIZE=ON -DEXSONY_FUZZ=ON -DEXSONY_TESTS=OFF
fi
if ! cmake --build "$build" -j"$jobs" --target "${targets[@]}" export_seeds >"$build/build.log" 2>&1; then
  tail -n 40 "$build/build.log"
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
mkdir -p "$findings"

# The timelines the tests and examples use: documents, CMX lists, OpenTimelineIO timelines.
shopt -s nullglob
imported=(examples/*.edl examples/*.otio tests/data/cmx/*.edl tests/data/otio/*.otio
  fuzz/corpus/cmx/*.edl fuzz/corpus/otio/*.otio)
timelines=(examples/*.json tests/data/documents/*.json "${imported[@]}")
shopt -u nullglob

# Seed folders of each target (folders that do not exist are left out).
seeds_of() {
  case "$1" in
    document_fuzz)
      # The documents the importers make of the lists and timelines the tests use, too.
      "$build/export_seeds" --documents "$work/seeds/document" "${imported[@]}" >/dev/null 2>&1
      echo fuzz/corpus/document examples tests/data/documents "$work/seeds/document" \
        tests/data/fuzz/document ;;
    decode_fuzz)
      # The lists kept in the repository and the lists every test timeline exports.
      mkdir -p "$work/seeds/decode"
      cp examples/*.EDL tests/data/edl/*.EDL "$work/seeds/decode/" 2>/dev/null || true
      "$build/export_seeds" --lists "$work/seeds/decode" "${timelines[@]}" >/dev/null 2>&1
      echo "$work/seeds/decode" tests/data/fuzz/decode ;;
    export_fuzz)
      "$build/export_seeds" "$work/seeds/export" "${timelines[@]}" >/dev/null 2>&1
      echo "$work/seeds/export" tests/data/fuzz/export ;;
    import_cmx_fuzz) echo fuzz/corpus/cmx tests/data/cmx tests/data/fuzz/import_cmx ;;
    import_otio_fuzz) echo fuzz/corpus/otio tests/data/otio tests/data/fuzz/import_otio ;;
    import_sony_fuzz) echo fuzz/corpus/sony tests/data/edl tests/data/fuzz/import_sony ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# One target on each core at a time (FUZZ_JOBS, default every core).
run_target() {
  local target=$1
  local folders=()
  for folder in $(seeds_of "$target"); do
    [ -d "$folder" ] && folders+=("$folder")
  done
  mkdir -p "$work/corpus/$target"
  local dict=()
  [ -f "fuzz/${target%_fuzz}.dict" ] && dict=(-dict="fuzz/${target%_fuzz}.dict")
  echo "== $target: ${seconds}s from ${folders[*]}" >"$work/$target.log"
  "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$findings/$target-" "${dict[@]}" \
    "$work/corpus/$target" "${folders[@]}" >>"$work/$target.log" 2>&1
}

parallel=${FUZZ_JOBS:-$jobs}
declare -A running=()
failed=()
collect() {
  local pid
  for pid in "${!running[@]}"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      local target=${running[$pid]}
      unset "running[$pid]"
      if wait "$pid"; then
        head -n 1 "$work/$target.log"
        grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/$target.log" |
          tr -s ' ' | tr '\n' ' '
        echo
      else
        tail -n 60 "$work/$target.log"
        failed+=("$target")
      fi
    fi
  done
}
for target in "${targets[@]}"; do
  while ((${#running[@]} >= parallel)); do
    sleep 1
    collect
  done
  run_target "$target" &
  running[$!]=$target
done
while ((${#running[@]} > 0)); do
  sleep 1
  collect
done

if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $findings/)"
  exit 1
fi
echo "fuzzing: ${#targets[@]} targets ran ${seconds}s each without a finding"
