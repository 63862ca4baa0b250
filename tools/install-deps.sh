#!/usr/bin/env bash
# Installs the Debian packages the project builds with. Does nothing when they are all present.
set -euo pipefail

packages=(
  g++ make cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev nlohmann-json3-dev libfmt-dev
  libsdl2-dev libbullet-dev
  libssl-dev libsqlite3-dev libcurl4-openssl-dev libpng-dev
  libfreetype-dev libharfbuzz-dev libepoxy-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri
  libboost-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: run as root to install them, for example:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: done"
