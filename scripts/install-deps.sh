#!/usr/bin/env bash
# Takes a fresh Debian 12 machine (root, apt reachable) to one that builds and tests the project.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config ccache clang-14 libclang-rt-14-dev
  libsimdjson-dev libcurl4-openssl-dev libicu-dev libssl-dev libgumbo-dev
  libjpeg-dev libpng-dev libzxing-dev libcpp-httplib-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  chromium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
