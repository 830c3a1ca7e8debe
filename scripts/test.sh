#!/usr/bin/env bash
# Builds everything and runs every test headless: the unit tests and the hosted tests through the test
# host, then the real-time safety proof (RealtimeSanitizer) and a bounded fuzzing run of the state loader.
# Tests run with HOME and the XDG folders in a temporary folder, never the user's own.
#   scripts/test.sh              everything
#   scripts/test.sh -R Gate      only the unit and hosted tests whose names match (arguments go to ctest)
#   THARNLY_QUICK=1 scripts/test.sh   the unit and hosted tests only
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$top/scripts/packages.sh"
configure_and_build

# Some tests open real windows: start_test_sandbox gives them a private X server.
start_test_sandbox
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" "$@"
stop_test_sandbox

if [ $# -eq 0 ] && [ "${THARNLY_QUICK:-0}" != 1 ]; then
    bash "$top/scripts/rtsan.sh"
    bash "$top/scripts/fuzz.sh"
fi
