#!/usr/bin/env bash
# Builds everything and runs every test headless: unit tests and hosted tests through the test host.
# Tests run with HOME and the XDG folders in a temporary folder, never the user's own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$top/scripts/packages.sh"
configure_and_build

# Some tests open real windows: start_test_sandbox gives them a private X server.
start_test_sandbox

ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" "$@"
