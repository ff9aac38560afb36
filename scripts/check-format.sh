#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks every C++ file against .clang-format (clang-format 14) and shows what would change;
# exits 1 when any file differs. `bash scripts/check-format.sh --fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format)
if [ -d .git ] || [ -f .git ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi

if [ "${1:-}" = --fix ]; then
  "$format" -i "${files[@]}"
  exit 0
fi

# The files clang-format would change, found in parallel; then each one's diff.
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 16 -P "$(nproc)" "$format" --dry-run 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
for file in "${differ[@]}"; do
  "$format" "$file" | diff -u --label "$file" --label "$file (clang-format)" "$file" - || true
done
if ((${#differ[@]})); then
  echo "format: ${#differ[@]} files differ from .clang-format (bash scripts/check-format.sh --fix)"
  exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
