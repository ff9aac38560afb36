#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail

packages=(
  g++ cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev rapidjson-dev libsimdjson-dev libcli11-dev libncurses-dev
  clang libclang-rt-14-dev clang-format-14 tmux python3
  # dpkg-shlibdeps and file find the Debian package's dependencies; lintian checks it against
  # Debian's rules; debootstrap tests it
  dpkg-dev file lintian debootstrap
  libexpat1-dev libpng-dev
  # headless Chromium renders `ex-sony show` pictures in the tests (skipped without it)
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
