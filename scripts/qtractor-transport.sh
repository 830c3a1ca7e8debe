#!/usr/bin/env bash
# Starts the transport of fresh headless Qtractors that hold many Tharnly instances on MIDI tracks, and tells whether
# Qtractor kept running. Qtractor sends each track's bank and program when its transport starts (on its MIDI sync
# thread); its audio thread meanwhile processes every instance, stopped or not.
#   scripts/qtractor-transport.sh QTRACTOR_BINARY [RUNS] [SESSION]
#     QTRACTOR_BINARY  a Qtractor with VST3 hosting, as for scripts/qtractor.sh
#     RUNS             fresh Qtractors (20)
#     SESSION          ../shared/hosts/qtractor/sixteen-instances.qts beside the checkout: 8 MIDI tracks with two
#                      Tharnly instances each, every track on bank 0, program 9
#   --logs DIR         where the per-run logs go (build/qtractor-transport/, emptied first)
#   THARNLY_BUNDLE=path                  the bundle (build/Tharnly_artefacts/Release/VST3/Tharnly.vst3)
#   THARNLY_QTRACTOR_FAKESEQ=path        as for scripts/qtractor.sh
#   THARNLY_QTRACTOR_STEP_SECONDS=30     how long one step (start, load, transport start and stop, quit) may take
#   THARNLY_QTRACTOR_STOPPED_SECONDS=1   how long the engine runs with the transport stopped before Play
#   THARNLY_QTRACTOR_PLAY_SECONDS=2      how long the transport plays
# Each run opens a fresh copy of SESSION with Midi\ResetAllControllers=true (else Qtractor sends no program when
# its transport starts), waits for the plug-ins and the engine, lets the engine run with the transport stopped,
# presses Space (Transport > Play) and waits for JACK's transport to roll, lets it play, presses Space again, waits
# for it to stop, and quits Qtractor with SIGTERM.
# Each run ends as "kept running", "CRASHED" (Qtractor died at any step: its signal or exit status, and when the
# kernel leaves a core dump in Qtractor's folder, the top frames of the thread that crashed and of the main (GUI)
# thread; every thread's backtrace and the crashed thread's registers go to the run's backtrace.txt), "FAULT" (it
# kept running, but Qt printed a warning about threads, "Timers cannot be started from another thread" and the
# like) or "HARNESS FAILURE" (no verdict).
# Ends with 'N of RUNS runs crashed'; exits 1 when a run crashed or showed a fault, 2 when none did but one had a
# harness failure (or the arguments are wrong), 0 otherwise.
set -uo pipefail
# shellcheck source=env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# shellcheck source=qtractor/common.sh
source "$top/scripts/qtractor/common.sh"

usage() { sed -n '2,/^set -uo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'; exit 2; }

logs="$build_dir/qtractor-transport"
parse_arguments "$@"
[ ${#positional[@]} -ge 1 ] && [ ${#positional[@]} -le 3 ] || usage
runs="${positional[1]:-20}"
session="${positional[2]:-$top/../shared/hosts/qtractor/sixteen-instances.qts}"
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
step_seconds="${THARNLY_QTRACTOR_STEP_SECONDS:-30}"
stopped_seconds="${THARNLY_QTRACTOR_STOPPED_SECONDS:-1}"
play_seconds="${THARNLY_QTRACTOR_PLAY_SECONDS:-2}"
[ -f "$session" ] || { echo "no session file at $session" >&2; exit 2; }
session="$(cd "$(dirname "$session")" && pwd)/$(basename "$session")"
rate="$(sed -n 's:.*<sample-rate>\([0-9]*\)</sample-rate>.*:\1:p' "$session" | head -n 1)"
session_name="$(sed -n 's:.*<session [^>]*name="\([^"]*\)".*:\1:p' "$session" | head -n 1)"
[ -n "$rate" ] || { echo "$session names no sample rate" >&2; exit 2; }
extra=()
command -v gdb >/dev/null 2>&1 || extra+=(gdb)
qtractor_setup "${positional[0]}" ${extra[@]+"${extra[@]}"}

# A crash leaves a core dump in Qtractor's folder when the kernel writes cores to a plain file name.
core_pattern="$(cat /proc/sys/kernel/core_pattern 2>/dev/null)"
cores="no"
if [[ "$core_pattern" != "|"* && "$core_pattern" != */* ]] && ulimit -c unlimited 2>/dev/null; then cores="yes"; fi

prepare_logs
{
    describe_setup
    echo "session: $session ($(grep -c '<plugin ' "$session") plug-ins), JACK dummy at $rate Hz"
    echo "runs: $runs, transport stopped ${stopped_seconds}s, playing ${play_seconds}s, step limit ${step_seconds}s;" \
         "core dumps: $cores (core_pattern '$core_pattern')"
} | tee "$logs/setup.txt"

# Qtractor sends a MIDI track's bank and program when its transport starts only with this option on.
qtractor_options=("Midi\\ResetAllControllers=true")
transport_log=""
start_watch() {  # JACK's transport, watched from before Qtractor starts
    transport_log="$run_dir/transport.log"
    python3 "$qtractor_tools/transport.py" watch "$transport_log" 2>> "$run_log" &
    side_pids+=($!)
    wait_for "the transport watcher" test -s "$transport_log"
}
before_qtractor=start_watch
transport_is() { [ "$(tail -n 1 "$transport_log" | cut -d' ' -f2)" = "$1" ]; }

# crashed WHEN: Qtractor is gone: sets run_result and run_lines from its exit status and its core dump.
crashed() {
    local status="${q_status:-unknown}" pid="$q_pid" how core line
    q_pid=""
    if [[ "$status" =~ ^[0-9]+$ ]] && [ "$status" -gt 128 ]; then
        how="signal $((status - 128)) (SIG$(kill -l $((status - 128)) 2>/dev/null))"
    else
        how="exit status $status"
    fi
    [ -n "$play_time" ] && how="$how, $(elapsed "$play_time")s after Play"
    run_result="crashed"
    run_lines+=("Qtractor died $1: $how")
    log "Qtractor died $1: $how"
    core="$(find "$scratch" -maxdepth 1 -type f -name 'core*' -newer "$scratch/session.qts" 2>/dev/null | head -n 1)"
    [ -n "$core" ] || return 0
    timeout 300 gdb -batch -nx -ex 'echo crashed thread:\n' -ex 'bt 40' -ex 'x/i $pc' -ex 'info registers' \
        -ex 'info threads' -ex 'thread apply all bt 40' "$qtractor" "$core" > "$run_dir/backtrace.txt" 2>&1
    rm -f "$core"
    # The crashed thread's innermost frames, and the main (GUI) thread's when another thread crashed, from its
    # innermost frame out to its second of Qtractor's own functions (its middle elided); names only.
    while IFS= read -r line; do run_lines+=("$line"); done < <(awk -v pid="$pid" '
        function frame(l,   lib, name) {
            sub(/^#[0-9]+ +/, "", l); sub(/^0x[0-9a-f]+ in /, "", l); lib = ""
            if (match(l, / from [^ ]+$/)) { lib = substr(l, RSTART + 6); sub(/.*\//, "", lib); lib = " (" lib ")" }
            split(l, name, "("); sub(/ +$/, "", name[1]); return name[1] lib
        }
        /^crashed thread:/ { on = 1; next }
        on && /^#[0-9]/ { if (n++ < 6) print "    " frame($0); next }
        { on = 0 }
        /^\[Current thread is .*\(LWP [0-9]+\)\)\]/ { crashed_main = ($0 ~ "\\(LWP " pid "\\)") }
        /^Thread [0-9]+ \(Thread .*\(LWP [0-9]+\)\):/ { in_main = ($0 ~ "\\(LWP " pid "\\)"); next }
        in_main && /^#[0-9]/ && m < 16 && own < 2 { f[++m] = frame($0); if (f[m] ~ /^qtractor/) own++ }
        END {
            if (m == 0 || crashed_main) exit
            line = f[1]
            for (i = 2; i <= m; i++) {
                if (m > 5 && i == 3) { line = line " < ..."; i = m - 2 }
                line = line " < " f[i]
            }
            print "    main thread: " line
        }' "$run_dir/backtrace.txt")
}
# live_for SECONDS WHEN: watches Qtractor for that long; returns 1 (after crashed WHEN) when it dies meanwhile.
live_for() {
    local deadline
    deadline="$(awk -v s="$(now)" -v d="$1" 'BEGIN { printf "%.1f", s + d }')"
    while awk -v d="$deadline" -v n="$(now)" 'BEGIN { exit !(n < d) }'; do
        alive "$q_pid" || { wait "$q_pid" 2>/dev/null; q_status=$?; crashed "$2"; return 1; }
        sleep 0.1
    done
}

# One run. Sets run_result to kept, fault, crashed or harness, run_lines and fail_reason.
one_run() {
    run_result="harness" run_lines=() q_status="" play_time=""
    start_run "$1" "$session" || { [ -n "$q_status" ] && crashed "while starting"; return; }
    wait_for "Qtractor's main window with the session" find_main \
        || { log "$fail_reason"; shot open-failed; [ -n "$q_status" ] && crashed "while opening the session"; return; }
    log "main window $main_window"
    wait_engine || { [ -n "$q_status" ] && crashed "while loading the plug-ins"; return; }
    log "engine connected; transport stopped for ${stopped_seconds}s"
    live_for "$stopped_seconds" "with the transport stopped" || return
    transport_is stopped || { fail_reason="JACK's transport is not stopped before Play"; log "$fail_reason"; return; }

    play_time="$(now)"
    key_to_main space || log "xdotool failed (play)"
    log "pressed Space (play)"
    wait_for "JACK's transport to roll" transport_is rolling \
        || { log "$fail_reason"; [ -n "$q_status" ] && crashed "as the transport started"; return; }
    log "rolling; playing ${play_seconds}s"
    live_for "$play_seconds" "while playing" || return

    key_to_main space || log "xdotool failed (stop)"
    log "pressed Space (stop)"
    wait_for "JACK's transport to stop" transport_is stopped \
        || { log "$fail_reason"; [ -n "$q_status" ] && crashed "as the transport stopped"; return; }
    log "stopped"
    live_for 1 "after the transport stopped" || return

    # Quit: SIGTERM is Qtractor's own clean exit (the session is not modified, so it asks nothing).
    stop_pid "$q_pid" "$step_seconds"
    log "qtractor $stopped on SIGTERM (status $stopped_status)"
    q_status="$stopped_status"
    [ "$stopped" = gone ] && { crashed "before SIGTERM"; return; }
    [ "$stopped" = exited ] && [ "$stopped_status" != 0 ] && { crashed "while quitting"; return; }
    q_pid=""
    [ "$stopped" = killed ] && run_lines+=("note: Qtractor did not quit within ${step_seconds}s of SIGTERM and was killed")
    run_result="kept"
}

# Qt's warnings about threads anywhere in the run's qtractor.log: a run that kept running becomes a fault.
take_warnings() {
    local warnings
    warnings="$(grep -a -i 'thread' "$run_dir/qtractor.log" 2>/dev/null | sort | uniq -c | sed 's/^ *\([0-9]*\) /\1x /' \
                | paste -sd '|' | sed 's/|/; /g')"
    [ -n "$warnings" ] || return 0
    run_lines+=("Qt warned: $warnings")
    [ "$run_result" = kept ] && run_result="fault"
}

crashes=0 faults=0 kept=0
report_run() {
    take_warnings
    case "$run_result" in
        kept) kept=$((kept + 1)); echo "run $1: kept running ($2s)" ;;
        fault) faults=$((faults + 1)); echo "run $1: FAULT ($2s)" ;;
        crashed) crashes=$((crashes + 1)); echo "run $1: CRASHED ($2s)" ;;
        *) echo "run $1: HARNESS FAILURE: $fail_reason ($2s)" ;;
    esac
    [ ${#run_lines[@]} -gt 0 ] && printf '    %s\n' "${run_lines[@]}"
    { [ ${#run_lines[@]} -gt 0 ] && printf '%s\n' "${run_lines[@]}"
      [ "$run_result" = harness ] && echo "harness failure: $fail_reason"; } > "$run_dir/result.txt"
}
run_all
finish "$crashes of $runs runs crashed" "$kept kept running, $faults showed a thread warning" "$((crashes + faults))"
