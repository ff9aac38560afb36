#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# ex-sony tests
# `cmake --install` puts every file in its place under a prefix; the installed tree, moved to
# another folder, still finds its module and host library and exports the bundled example as
# the build tree does, byte for byte.
#
#   install_test.sh CMAKE BUILD-DIR VERSION
set -euo pipefail
cmake=$1
build=$2
project_version=$3
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" ||
  { cat "$work/install.log"; exit 1; }
mv "$work/first" "$work/moved"
prefix=$work/moved

for file in bin/ex-sony lib/ex-sony/EX-SONY.so lib/ex-sony/libvellinfo.so \
  share/man/man1/ex-sony.1.gz share/bash-completion/completions/ex-sony \
  share/doc/ex-sony/README.md share/doc/ex-sony/LICENSE share/doc/ex-sony/copyright \
  share/doc/ex-sony/changelog.gz share/doc/ex-sony/command-line.md \
  share/doc/ex-sony/timeline-format.md share/doc/ex-sony/examples/demo.json; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/ex-sony" ] || fail "bin/ex-sony is not executable"
# The compressed manual page is the page itself.
gzip -dc "$prefix/share/man/man1/ex-sony.1.gz" | cmp -s - "$source/docs/ex-sony.1" ||
  fail "share/man/man1/ex-sony.1.gz is not docs/ex-sony.1"

# Nothing installed points back into the build tree or the first prefix.
for file in bin/ex-sony lib/ex-sony/EX-SONY.so lib/ex-sony/libvellinfo.so; do
  runpath=$(readelf -d "$prefix/$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
  case "$runpath" in
    *"$build"* | *"$work"* | /*) fail "$file has the absolute search path [$runpath]" ;;
  esac
done
runpath=$(readelf -d "$prefix/bin/ex-sony" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ "$runpath" = '$ORIGIN/../lib/ex-sony:$ORIGIN' ] || fail "bin/ex-sony's RUNPATH is [$runpath]"

# The moved tree exports the example as the build tree does.
export XDG_CONFIG_HOME=$work/config
unset EXSONY_MODULE
cd "$work"
examples=$prefix/share/doc/ex-sony/examples
if ! "$prefix/bin/ex-sony" export "$examples/demo.json" -o "$work/installed.EDL" \
  --broll-output "$work/installed.EDL.BREEL" >"$work/out" 2>"$work/err"; then
  fail "the moved tree did not export: $(cat "$work/err")"
fi
"$build/ex-sony" export "$examples/demo.json" -o "$work/built.EDL" \
  --broll-output "$work/built.EDL.BREEL" >/dev/null
cmp -s "$work/installed.EDL" "$work/built.EDL" ||
  fail "the installed program's EDL differs from the build tree's"
"$prefix/bin/ex-sony" decode "$work/installed.EDL" >"$work/decoded" ||
  fail "the installed program does not decode its EDL"
grep -q "TITLE: HARBOUR STORY" "$work/decoded" || fail "the decoded EDL has no title line"
version=$("$prefix/bin/ex-sony" --version)
[ "$version" = "ex-sony $project_version" ] || fail "--version prints [$version]"

if ((failures)); then
  exit 1
fi
echo "install: the tree installed under a prefix and moved elsewhere exports the example"
