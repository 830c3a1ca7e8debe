#!/usr/bin/env bash
# Builds everything and runs every test headless: unit tests and hosted tests through the test host.
# Tests run with HOME and the XDG folders in a temporary folder, never the user's own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$top/scripts/packages.sh"
configure_and_build

sandbox="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$sandbox"
}
trap cleanup EXIT

export HOME="$sandbox/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_MUSIC_DIR="$HOME/Music"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

# Some tests open real windows: give them a private X server.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    for display_number in $(seq 90 120); do
        if [ ! -e "/tmp/.X${display_number}-lock" ]; then
            Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            export DISPLAY=":$display_number"
            sleep 1
            break
        fi
    done
fi

ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" "$@"
