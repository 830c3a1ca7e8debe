#!/usr/bin/env bash
# Shared settings of the build and test scripts: the build folder, ccache and the test sandbox.
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${THARNLY_BUILD_DIR:-$top/build}"
jobs="${THARNLY_JOBS:-$(nproc)}"

# ccache makes a re-cloned tree cheap; juce_core uses __DATE__, hence time_macros.
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$top"

# Extra arguments go to cmake's configure step (build type, flags, options).
configure_and_build() {
    local launcher=()
    command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    cmake -S "$top" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
    cmake --build "$build_dir" --parallel "$jobs"
}

# Points HOME and the XDG folders at a fresh temporary folder and, when there is no display, starts a
# private X server for the tests that open real windows. Both are undone when the calling script exits
# (this installs an EXIT trap). Tests must never see the user's own folders.
start_test_sandbox() {
    test_sandbox="$(mktemp -d)"
    test_xvfb_pid=""
    trap stop_test_sandbox EXIT

    export HOME="$test_sandbox/home"
    export XDG_CONFIG_HOME="$HOME/.config"
    export XDG_DATA_HOME="$HOME/.local/share"
    export XDG_CACHE_HOME="$HOME/.cache"
    export XDG_MUSIC_DIR="$HOME/Music"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"

    if [ "${1:-}" = "--no-display" ]; then
        # Nothing opens a window: keep JUCE off any X server. With DISPLAY unset JUCE opens ":0.0" all the same,
        # which may be another run's Xvfb (when that one ends, Xlib ends the process); a name without a colon is
        # refused by Xlib at once, without a connection.
        export DISPLAY=none
    elif [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
        # Xvfb picks a free display itself and names it once it takes connections: two scripts started at
        # once never share one server, so one ending never takes the other's windows with it.
        local display_file="$test_sandbox/display" waited
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
        test_xvfb_pid=$!
        for waited in $(seq 1 100); do
            [ -s "$display_file" ] && break
            sleep 0.1
        done
        if [ -s "$display_file" ]; then
            export DISPLAY=":$(head -n 1 "$display_file")"
        else
            echo "Xvfb did not start: tests that open windows will fail" >&2
        fi
    fi
}

stop_test_sandbox() {
    [ -n "${test_xvfb_pid:-}" ] && kill "$test_xvfb_pid" 2>/dev/null || true
    [ -n "${test_sandbox:-}" ] && rm -rf "$test_sandbox"
    test_xvfb_pid=""
    test_sandbox=""
}

# Turns ctest's summary in a log into the closing line 'N passed, N failed' (with an optional prefix);
# fails when there is no summary or a test failed.
print_ctest_summary() {
    local log="$1" prefix="${2:-}" summary failed total
    summary="$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)"
    if [ -z "$summary" ]; then
        echo "${prefix}0 passed, 1 failed (no tests ran)"
        return 1
    fi
    failed="$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<< "$summary")"
    total="$(sed -E 's/.*out of ([0-9]+).*/\1/' <<< "$summary")"
    echo "${prefix}$((total - failed)) passed, $failed failed"
    [ "$failed" -eq 0 ]
}
