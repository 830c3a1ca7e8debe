#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when one is missing.
# Further package names (a proof script's compiler, say) are installed the same way.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config ccache libgtest-dev libbenchmark-dev juce-modules-source
          libflac-dev libogg-dev libvorbis-dev libpng-dev libjpeg-dev
          xvfb xauth libxcomposite-dev fonts-dejavu-core "$@")

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
