#!/usr/bin/env bash
# What the Ardour proofs (scripts/ardour.sh, scripts/ardour-window.sh) share: the bundle made known to Ardour and a
# headless Ardour (ardour7-lua) running one of the Lua scripts beside this file, each step bounded. Sourced after
# env.sh; the caller sets step_seconds and HOME (a sandbox's) first.
lua_scripts="$top/scripts/ardour"
# Notes on runs that finished their work but ended badly; the caller prints them.
notes=()

# Copies the bundle into ~/.vst3 and scans it into Ardour's plug-in cache; sets uid to the plug-in's VST3 uid as the
# scanner prints it (empty when it found none). Ardour takes the scanner's cache only when the cache is newer than
# the module, to the second: the copy is made a minute old so a scan in the same second still counts.
scan_bundle() {
    local bundle="$1"
    mkdir -p "$HOME/.vst3"
    rm -rf "$HOME/.vst3/Tharnly.vst3"
    cp -r "$bundle" "$HOME/.vst3/Tharnly.vst3"
    find "$HOME/.vst3/Tharnly.vst3" -exec touch -d '1 minute ago' {} +
    uid="$(LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f -v "$HOME/.vst3/Tharnly.vst3" 2>&1 \
           | sed -n 's/.*VST3Info uid="\([0-9A-Fa-f]*\)".*/\1/p' | head -n 1)"
}

# Runs one Lua script in ardour7-lua (further arguments are VAR=value settings for it), stdout to <log>.out
# and stderr to <log>.err. A step is the time between two lines on stdout: when one takes longer than
# $step_seconds, Ardour is killed. Sets last_marker (the last marker line, empty when none came), finished
# (it printed "done") and ended ("exit N", or "killed" for a hang).
run_ardour() {
    local log="$1" script="$2"
    shift 2
    env "$@" ardour7-lua "$lua_scripts/$script" > "$log.out" 2> "$log.err" < /dev/null &
    local pid=$! seen=0 quiet=0 lines state
    ended=""
    while [ -z "$ended" ]; do
        sleep 0.2
        # The wrapper execs Ardour's own binary, so pid is Ardour: a zombie has ended and waits to be reaped.
        state="$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null || true)"
        if [ -z "$state" ] || [ "$state" = Z ]; then
            local status=0
            wait "$pid" || status=$?
            ended="exit $status"
            break
        fi
        lines="$(wc -l < "$log.out")"
        if [ "$lines" -ne "$seen" ]; then
            seen=$lines
            quiet=0
        elif [ $((quiet += 1)) -ge $((step_seconds * 5)) ]; then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            ended="killed"
        fi
    done
    last_marker="$(grep -E '^(started|session|inserted|set|unlisted|picking|picked|value|saved|loaded|done)(\s|$)' "$log.out" | tail -n 1 || true)"
    finished=false
    [ "${last_marker%%$'\t'*}" = "done" ] && finished=true
    if $finished && [ "$ended" != "exit 0" ]; then
        # Ardour 7.3 sometimes aborts or hangs in its own teardown, with or without a plug-in.
        notes+=("$script ($(basename "$log")) ${ended/killed/hung} after it had finished: Ardour's own teardown")
    fi
    return 0
}
