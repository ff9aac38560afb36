#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package (cpack -G DEB), installs it with apt on a fresh minimal Debian
# bookworm (debootstrap --variant=minbase) so that apt brings in what it depends on, exports
# and decodes the bundled example there, purges the package and checks that every path it
# installed is gone. lintian checks the package first, where it is installed. The fresh system
# is kept as a tarball in the build folder for the next run.
#
#   bash packaging/test-deb.sh [BUILD-DIR]    (default build-release; needs root and debootstrap)
#
# Without root or debootstrap it says why and exits 0, so that CI can run it everywhere.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-release}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

if [ "$(id -u)" -ne 0 ]; then
  echo "test-deb: skipped: installing into a chroot needs root"
  exit 0
fi
if ! command -v debootstrap >/dev/null; then
  echo "test-deb: skipped: debootstrap is not installed (apt-get install debootstrap)"
  exit 0
fi

# The package, from the Release build.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DEXSONY_TESTS=OFF
fi
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/ex-sony_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/ex-sony_*.deb)
echo "test-deb: $deb, $(du -k "$deb" | cut -f1) KiB"
dpkg-deb --field "$deb" Depends

# Debian's own checks. The maintainer's address is the packager's to set
# (-DEXSONY_PACKAGE_CONTACT=...); the default is a placeholder, so its two tags are let through.
# The private libraries' folder under /usr/lib makes CPack add ldconfig calls, a warning only.
if command -v lintian >/dev/null; then
  lintian_out=$(lintian --tag-display-limit 0 --suppress-tags bogus-mail-host,bogus-mail-host-in-debian-changelog \
    "$deb" 2>&1 | grep -v '^running with root privileges' || true)
  [ -n "$lintian_out" ] && printf '%s\n' "$lintian_out"
  if grep -q '^E: ' <<<"$lintian_out"; then
    echo "test-deb: lintian found errors"
    exit 1
  fi
  echo "test-deb: lintian found no errors"
else
  echo "test-deb: lintian is not installed; the package's Debian checks are skipped"
fi

root=$(mktemp -d /var/tmp/ex-sony-bookworm.XXXXXX)
chmod 755 "$root"  # apt downloads as the user _apt
cleanup() {
  mountpoint -q "$root/proc" && umount "$root/proc"
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT

# A fresh minimal bookworm, made once and then unpacked from the build folder.
cache=$build/deb-test/bookworm-minbase.tar.gz
if [ -f "$cache" ]; then
  tar -xzf "$cache" -C "$root"
else
  mkdir -p "$(dirname "$cache")"
  if ! debootstrap --variant=minbase bookworm "$root" "$mirror" >"$build/deb-test/debootstrap.log" 2>&1; then
    tail -n 20 "$build/deb-test/debootstrap.log"
    echo "test-deb: debootstrap failed (log in $build/deb-test/debootstrap.log)"
    exit 1
  fi
  tar -czf "$cache.part" -C "$root" . && mv "$cache.part" "$cache"
fi
mount -t proc proc "$root/proc"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$root/tmp/ex-sony.deb"

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  XDG_CONFIG_HOME=/tmp/config DEBIAN_FRONTEND=noninteractive "$@"; }

echo "test-deb: installing with apt on a fresh bookworm"
apt=(apt-get -qq -o Dpkg::Use-Pty=0)
in_root "${apt[@]}" update
in_root "${apt[@]}" install -y --no-install-recommends /tmp/ex-sony.deb >/dev/null
in_root dpkg -L ex-sony >"$root/tmp/installed-paths"

echo "== ex-sony export /usr/share/doc/ex-sony/examples/demo.json -o /tmp/demo.EDL"
in_root sh -c 'cd /tmp && ex-sony export /usr/share/doc/ex-sony/examples/demo.json -o /tmp/demo.EDL'
echo "== ex-sony decode /tmp/demo.EDL"
in_root ex-sony decode /tmp/demo.EDL >"$root/tmp/decoded"
head -n 8 "$root/tmp/decoded"
grep -q "TITLE: HARBOUR STORY" "$root/tmp/decoded"

echo "test-deb: purging"
in_root "${apt[@]}" purge -y ex-sony >/dev/null
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  if [ -e "$root$path" ] || [ -L "$root$path" ]; then
    # A folder that another package owns too stays.
    if [ -d "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1; then
      continue
    fi
    left+=("$path")
  fi
done <"$root/tmp/installed-paths"
if in_root dpkg-query -W ex-sony >/dev/null 2>&1; then
  left+=("the package's own record in dpkg")
fi
if ((${#left[@]})); then
  printf 'test-deb: left behind: %s\n' "${left[@]}"
  exit 1
fi
echo "test-deb: installed, exported, decoded and purged without a trace ($(wc -l <"$root/tmp/installed-paths") paths)"
