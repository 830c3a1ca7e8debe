#!/usr/bin/env bash
# Shared settings of the build and test scripts: the build folder and ccache.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${THARNLY_BUILD_DIR:-$top/build}"
jobs="${THARNLY_JOBS:-$(nproc)}"

# ccache makes a re-cloned tree cheap; juce_core uses __DATE__, hence time_macros.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$top"

configure_and_build() {
    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
    cmake --build "$build_dir" --parallel "$jobs"
}
