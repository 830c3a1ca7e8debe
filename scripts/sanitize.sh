#!/usr/bin/env bash
# Builds the unit tests, the test host and the plug-in bundle with sanitizers and runs every test:
#   scripts/sanitize.sh asan   AddressSanitizer with UndefinedBehaviorSanitizer, in build-asan/
#   scripts/sanitize.sh tsan   ThreadSanitizer, in build-tsan/
# Flags go through CMAKE_<LANG>_FLAGS, so the host and the bundle it loads are both instrumented (and so is
# the JUCE code compiled into each). JUCE's assertions are compiled in and fail the test that hits them.
# Further arguments go to ctest (for example -R Concurrency). Ends with a line 'N passed, N failed'.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

kind="${1:-}"
case "$kind" in
    asan)
        flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
        # The sanitizers' reports end the process with a failure; leaks are checked at exit.
        export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0:halt_on_error=1"
        export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
        export LSAN_OPTIONS="suppressions=$top/scripts/sanitizers/lsan.supp:print_suppressions=0"
        # Seconds a hosted test may run (the ordinary build allows 600).
        hosted_timeout=1800
        ;;
    tsan)
        flags="-fsanitize=thread -fno-omit-frame-pointer"
        export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/sanitizers/tsan.supp"
        # The editor's stress test runs for half a minute here (a few seconds in the ordinary test run).
        export THARNLY_EDITOR_STRESS_SECONDS="${THARNLY_EDITOR_STRESS_SECONDS:-30}"
        # Opening the real editor a hundred times through the test host takes fifteen to twenty minutes here.
        hosted_timeout=3600
        ;;
    *)
        echo "usage: $0 {asan|tsan} [ctest arguments...]" >&2
        exit 2
        ;;
esac
shift

build_dir="$top/build-$kind"
bash "$top/scripts/packages.sh"

# RelWithDebInfo: optimised enough that the DSP tests stay quick, with line numbers in every report.
configure_and_build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" -DCMAKE_MODULE_LINKER_FLAGS="$flags" \
    -DTHARNLY_LOG_ASSERTIONS=ON -DTHARNLY_HOSTED_TEST_TIMEOUT="$hosted_timeout"

start_test_sandbox

# ctest's own summary line is turned into the closing line the other proof scripts print too.
log="$test_sandbox/ctest.log"
set +e
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e

print_ctest_summary "$log" "$kind: " || status=1
exit "$status"
