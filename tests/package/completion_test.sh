#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# ex-sony tests
# Bash completion completes the program's commands, each command's own options, the values
# an option takes and file names.
#
#   completion_test.sh PROGRAM COMPLETION-SCRIPT
set -euo pipefail
program=$1
# shellcheck source=/dev/null
source "$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/demo.json" "$work/demo.EDL" "$work/demo.svg"

failures=0
# expect "WANTED WORDS" WORD... : completing the last word offers exactly the wanted words.
expect() {
  local wanted=$1
  shift
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _ex_sony
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  wanted=$(printf '%s\n' $wanted | sort | tr '\n' ' ')
  if [ "$offered" != "$wanted" ]; then
    echo "FAIL: ex-sony $* offers [$offered], not [$wanted]"
    failures=$((failures + 1))
  fi
}

expect "export" ex
expect "decode" de
expect "--version" --v
expect "--broll --broll-output --broll-separate --broll-in-main --broll-list" export --br
expect "--broll --broll-output --broll-separate --broll-in-main --broll-list" export --no-drop-frame --br
expect "follows separately at-end" export --audio ""
expect "audio audio-and-keys" export --level-notes au
expect "24 25 30" import --rate ""
expect "-h --help --rate --lenient --broll --wipe-codes -o --output" import -
expect "$work/demo.json" export "$work/demo.j"
expect "$work/demo.EDL" export demo.json -o "$work/demo.E"
expect "$work/demo.EDL $work/demo.json $work/demo.svg" decode "$work/demo"
expect "" export --title ""
expect "show" sh
expect "--from" show demo.json --fr
expect "$work/demo.svg" show demo.json -o "$work/demo.s"
expect "" decode --t

if ((failures)); then
  exit 1
fi
echo "completion: every case completes as expected"
