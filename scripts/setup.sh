#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Kestrix need.
# Idempotent and non-interactive; uses sudo only when not already root. Needs nothing but bash
# and apt, so it runs first on a fresh Debian 12 (where not even make is installed yet).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache patch
  juce-modules-source juce-tools
  libgtest-dev libgmock-dev
  libasound2-dev libjack-jackd2-dev jackd2
  libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
  libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev
  libgl-dev libglu1-mesa-dev mesa-common-dev
  libpng-dev libjpeg-dev zlib1g-dev libflac-dev libogg-dev libvorbis-dev
  fonts-inter
  xvfb xauth x11-utils
  openbox xdotool x11-apps netpbm python3
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  if [ "${#sudo_cmd[@]}" -gt 0 ] && ! command -v sudo >/dev/null; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Run this as root once (it installs them), or install sudo and add your user to it." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  # Through env, as sudo would drop the variable from the environment.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
