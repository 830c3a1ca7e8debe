#!/usr/bin/env bash
# Runs real-window hosted tests over and over under load, to hunt a fault that comes now and then.
# Each filter runs at least RUNS times; a filter that is done keeps running until the others are done too.
# Two busy loops are pinned to the chosen cores, and two filters run side by side in loops on the same cores
# and on one private X server, each run with its own HOME and core dumps on. Failing runs keep their folder
# (log, core, and a gdb dump of every thread when a run stalls) under the output folder.
#   scripts/hunt-hosted.sh RUNS [CORES] [OUTPUT] [FILTER...]
#   scripts/hunt-hosted.sh 30                      30 runs each of HostedEditor.* and HostedVault.* on cores 0,1
#   THARNLY_HOSTED_REOPENINGS=5 scripts/hunt-hosted.sh 300 4,5 /tmp/hunt 'HostedEditor.*'
# Builds nothing: run scripts/build.sh first. The last line says how many runs passed and failed.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

runs="${1:-30}"
cores="${2:-0,1}"
output="${3:-$(mktemp -d /tmp/tharnly-hunt-XXXX)}"
shift $(($# < 3 ? $# : 3))
filters=("$@")
[ ${#filters[@]} -eq 0 ] && filters=('HostedEditor.*' 'HostedVault.*')
host="$build_dir/host/tharnly_host"
stall_seconds="${THARNLY_HUNT_STALL_SECONDS:-240}"
mkdir -p "$output"

start_test_sandbox
busy=()
for core in ${cores//,/ }; do
    taskset -c "$core" bash -c 'while :; do :; done' &
    busy+=($!)
done
trap 'kill "${busy[@]}" 2>/dev/null; stop_test_sandbox' EXIT

# One filter's loop: each run in a fresh HOME; a run still going after stall_seconds gets a gdb dump. A loop
# that has done its runs goes on while another has not, so the filters keep running side by side.
hunt() {
    local name="$1" filter="$2" run=0 folder pid rc
    while [ "$run" -lt "$runs" ] || [ "$(ls "$output"/*.done 2>/dev/null | wc -l)" -lt "${#filters[@]}" ]; do
        run=$((run + 1))
        [ "$run" -eq "$runs" ] && touch "$output/$name.done"
        folder="$output/$name-$run"
        mkdir -p "$folder/home/.config" "$folder/home/.local/share" "$folder/home/.cache"
        (
            ulimit -c unlimited
            cd "$folder" || exit 1
            exec env HOME="$folder/home" XDG_CONFIG_HOME="$folder/home/.config" XDG_DATA_HOME="$folder/home/.local/share" \
                XDG_CACHE_HOME="$folder/home/.cache" XDG_MUSIC_DIR="$folder/home/Music" \
                taskset -c "$cores" "$host" --gtest_filter="$filter" > "$folder/log" 2>&1
        ) &
        pid=$!
        (
            sleep "$stall_seconds"
            kill -0 "$pid" 2>/dev/null && gdb -p "$pid" -batch -ex 'thread apply all bt' > "$folder/stall-gdb.txt" 2>&1
            kill -ABRT "$pid" 2>/dev/null
        ) &
        local watchdog=$!
        wait "$pid"
        rc=$?
        kill "$watchdog" 2>/dev/null
        if [ "$rc" -eq 0 ]; then
            rm -rf "$folder"
            echo pass >> "$output/$name.results"
        else
            echo "run $run exited $rc" >> "$output/$name.failures"
            echo fail >> "$output/$name.results"
        fi
    done
}

hunters=()
for index in "${!filters[@]}"; do
    hunt "loop$index" "${filters[$index]}" &
    hunters+=($!)
done
wait "${hunters[@]}"

passed="$(cat "$output"/*.results 2>/dev/null | grep -c pass)"
failed="$(cat "$output"/*.results 2>/dev/null | grep -c fail)"
echo "hunt in $output: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
