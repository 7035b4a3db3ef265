#!/usr/bin/env bash
# Installs the Debian packages Tavrix3D needs to build, test and run.
# Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git
  clang libclang-rt-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri mesa-utils
  libtiff-dev portaudio19-dev libasound2-dev libimgui-dev
  libmatio-dev zlib1g-dev
  xvfb xauth xdotool netpbm
  libnetcdf-dev netcdf-bin libhdf5-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
