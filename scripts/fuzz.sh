#!/usr/bin/env bash
# Fuzzes the state loader: builds the libFuzzer target (clang, AddressSanitizer, UBSan) in build-fuzz/,
# replays the committed seed states (each must still be accepted), then fuzzes a copy of them for a
# bounded time. Exits non-zero when the fuzzer finds a crash, a leak or a broken check; the input that
# did it is kept in build-fuzz/fuzz/artifacts/.
#   THARNLY_FUZZ_SECONDS  length of the fuzzing run (default 60)
#   THARNLY_FUZZ_BUILD_DIR  build folder (default build-fuzz/)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
build_dir="${THARNLY_FUZZ_BUILD_DIR:-$top/build-fuzz}"
seconds="${THARNLY_FUZZ_SECONDS:-60}"

# Debian 12's own clang carries libFuzzer in libclang-rt-14-dev.
bash "$top/scripts/packages.sh" clang-14 libclang-rt-14-dev

launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTHARNLY_FUZZ=ON "${launcher[@]}"
cmake --build "$build_dir" --parallel "$jobs" --target tharnly_state_fuzzer
fuzzer="$build_dir/fuzz/tharnly_state_fuzzer"

start_test_sandbox --no-display

artifacts="$build_dir/fuzz/artifacts"
mkdir -p "$artifacts"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

passed=0
failed=0
run_step() {
    local name="$1"
    shift
    echo "== $name"
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAILED: $name"
    fi
}

# The seeds are real saved states: a format change that stops one loading shows here.
replay_seeds() {
    THARNLY_FUZZ_EXPECT_ACCEPTED=1 "$fuzzer" -artifact_prefix="$artifacts/" "$top"/tests/fuzz/corpus/*
}

# Fuzz a copy, so new inputs never land in the repository.
fuzz_corpus() {
    cp -r "$top/tests/fuzz/corpus" "$test_sandbox/corpus"
    "$fuzzer" "$test_sandbox/corpus" -dict="$top/tests/fuzz/state.dict" -max_total_time="$seconds" \
              -timeout=20 -rss_limit_mb=4096 -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/"
}

run_step "seed states" replay_seeds
run_step "fuzzing for ${seconds} s" fuzz_corpus

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
