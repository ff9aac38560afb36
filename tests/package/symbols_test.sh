#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# ex-sony tests
# The dynamic symbol tables: EX-SONY.so defines its four entry points and nothing else;
# libvellinfo.so defines only the host services (Host*, namespace host) and the C stand-ins
# for platform functions, and needs neither ncurses nor a JSON library.
#
#   symbols_test.sh EX-SONY.so libvellinfo.so
set -euo pipefail
module=$1
services=$2
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

defined() { nm -D --defined-only "$@" | cut -d' ' -f3- | sort; }

entry_points=$(defined "$module" | tr '\n' ' ')
[ "$entry_points" = "LibMain WEP XEXPORT XRESOURCES " ] ||
  fail "$module defines [$entry_points], not exactly LibMain WEP XEXPORT XRESOURCES"

# Demangled: a service is Host..., a member of namespace host (its type information and
# tables included), or a plain C name; a template of the standard library, of a JSON or
# command line library, or anything else in a namespace of its own is a leak.
host_pattern='^(Host[A-Za-z0-9_]*|[A-Za-z_][A-Za-z0-9_]*|((typeinfo|typeinfo name|vtable|VTT|guard variable) for )?host::.*)$'
leaked=$(nm -DC --defined-only "$services" | cut -d' ' -f3- | grep -Ev "$host_pattern" || true)
[ -z "$leaked" ] || fail "$services exports more than the services:"$'\n'"$leaked"
count=$(defined "$services" | grep -c '^Host' || true)
((count > 0)) || fail "$services defines no Host service at all"
json=$(nm -DC "$services" | grep -Ei 'nlohmann|json' || true)
[ -z "$json" ] || fail "$services holds JSON code:"$'\n'"$json"

for library in "$module" "$services"; do
  needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  [ -n "$needed" ] || fail "readelf shows no NEEDED entry of $library"
  case " $needed" in
    *" libncurses"* | *" libtinfo"* | *json*) fail "$library needs [$needed]" ;;
  esac
done
needed=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
case " $needed" in
  *" libvellinfo.so "*) ;;
  *) fail "$module does not need libvellinfo.so: [$needed]" ;;
esac

if ((failures)); then
  exit 1
fi
echo "symbols: $module exports its four entry points, $services $count services"
