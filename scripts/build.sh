#!/usr/bin/env bash
# Builds Tharnly.vst3 (with its tests, test host and benchmark) and installs it into ~/.vst3.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$top/scripts/packages.sh"
configure_and_build

bundle="$build_dir/Tharnly_artefacts/Release/VST3/Tharnly.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Tharnly.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Tharnly.vst3"
