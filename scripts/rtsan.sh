#!/usr/bin/env bash
# Real-time safety: builds the processor with clang's RealtimeSanitizer into build-rtsan/ and runs the
# realtime tests, which abort on any allocation, lock, sleep or I/O inside the audio callbacks.
# Arguments go to ctest (e.g. -R FourK). Tests run with HOME and the XDG folders in a temporary folder.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
build_dir="${THARNLY_RTSAN_BUILD_DIR:-$top/build-rtsan}"

clang_version=22
bash "$top/scripts/packages.sh" "clang-$clang_version" "libclang-rt-$clang_version-dev"

# Only the realtime test binary and the library it links are built; the rest of the tree stays unbuilt.
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if ! cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DCMAKE_C_COMPILER="clang-$clang_version" -DCMAKE_CXX_COMPILER="clang++-$clang_version" \
        -DTHARNLY_REALTIME_TESTS=ON \
    || ! cmake --build "$build_dir" --parallel "$jobs" --target tharnly_realtime_tests; then
    echo "0 passed, 1 failed (the RealtimeSanitizer build failed)"
    exit 1
fi

start_test_sandbox --no-display

# Stop at the first violation, with a symbolised stack naming the call and who made it: any
# llvm-symbolizer will do, else binutils' addr2line.
rtsan_options="halt_on_error=true"
symbolizer="$(command -v "llvm-symbolizer-$clang_version" || command -v llvm-symbolizer || true)"
if [ -n "$symbolizer" ]; then
    export RTSAN_SYMBOLIZER_PATH="$symbolizer"
else
    rtsan_options="$rtsan_options:allow_addr2line=true"
fi
export RTSAN_OPTIONS="${RTSAN_OPTIONS:-$rtsan_options}"

log="$test_sandbox/ctest.log"
status=0
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" -L realtime "$@" 2>&1 | tee "$log" || status=$?
print_ctest_summary "$log" || status=1
exit "$status"
