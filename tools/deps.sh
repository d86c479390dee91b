#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need.
# Idempotent and quick when everything is present; as a non-root user it prints
# the apt command to run instead of running it.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libluajit2-5.1-dev lua-cjson-dev
  libboost1.81-dev
  libcurl4-openssl-dev libssl-dev
  libarchive-dev libzip-dev zlib1g-dev libisal-dev libvorbis-dev
  nlohmann-json3-dev libpugixml-dev libfmt-dev libpng-dev
  libfreetype-dev fonts-wqy-microhei fontconfig
  libsdl2-dev xvfb xauth xdotool imagemagick
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  zip unzip curl python3 clang-format
  clang libclang-rt-dev
  nodejs
  libpixman-1-dev
)
# Test peers (the npm ws package). Some nodejs builds bring npm themselves.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root: apt-get update && ${cmd[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
"${cmd[@]}" -q
