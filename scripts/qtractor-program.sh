#!/usr/bin/env bash
# Picks programs in a fresh headless Qtractor through a MIDI track's program route and through the plug-in's
# parameter form, and tells whether Qtractor's form follows each pick and whether Qt warns about threads.
# Qtractor sets a program that reaches a MIDI track's plug-ins (the track's bank and program, sent when its
# transport starts, or Track > Instrument) on its MIDI sync thread; its form keeps its own copy of the values,
# which it reads again only when the plug-in asks it to (restartComponent).
#   scripts/qtractor-program.sh QTRACTOR_BINARY [RUNS]
#     QTRACTOR_BINARY  a Qtractor with VST3 hosting, as for scripts/qtractor.sh
#     RUNS             fresh Qtractors (4): odd runs pick in order A below, even runs in order B
#   --logs DIR         where the per-run logs go (build/qtractor-program/, emptied first)
#   THARNLY_BUNDLE=path                  the bundle (build/Tharnly_artefacts/Release/VST3/Tharnly.vst3); the
#                                        build's test host (build/host/tharnly_host) reads its programs' values
#   THARNLY_QTRACTOR_FAKESEQ=path        as for scripts/qtractor.sh
#   THARNLY_QTRACTOR_STEP_SECONDS=30     how long one step (start, load, open, save, quit) may take
#   THARNLY_QTRACTOR_FOLLOW_SECONDS=5    how long the form may take to show a picked program
# Each run turns ../shared/hosts/qtractor/full-mix-ghost.qts's track into a MIDI track holding the same Tharnly
# (program 14, "Full Mix Ghost"), with the track's own bank 0 and program 3, opens Tharnly's form, checks that it
# shows program 14, and picks in one of two orders:
#   A  midi-first   starts the transport: Qtractor sends the track's program 3, the run's first pick
#      form         types into the form's Program box the other of the two numbers it can hold, 0 or 1: Qtractor
#                   sends the box's number as the parameter's 0..1 value (0 picks program 0, 1 program 14) and
#                   keeps a whole number there (1 for program 14, 0 for any other), so typing what it holds picks
#                   nothing
#      midi-again   starts the transport again: program 3 through the MIDI route after a pick on Qtractor's own thread
#   B  form-first   the Program box's pick, the run's first pick (0: program 0)
#      midi         starts the transport: program 3 through the MIDI route
#      form-again   the Program box's pick (1: program 14)
# After each MIDI pick the transport stops and the session is saved: its state must hold program 3, else the route
# never reached the plug-in (no verdict).
# A step passes when, within THARNLY_QTRACTOR_FOLLOW_SECONDS, the form shows the picked program (every slider, check
# box and spin box, the Program row's among them, holds what Qtractor's copy holds for the program's value as the
# test host reads it; read through the accessibility bus), Qt printed no thread warning ("Timers cannot be started
# from another thread" and the like) meanwhile, and Qtractor's GUI still answers the bus within 15 ms a call. Each run ends as "followed", "FAULT" (a step's form kept other values, or Qt warned at any
# time) or "HARNESS FAILURE" (no verdict). Each step leaves pictures of the form's Page 1 (its Crunch differs
# between programs 0, 3 and 14) and Page 4 (the Program row) as STEP-page1.png and STEP-page4.png, and the form's
# rows as read (STEP-form.tsv), in the run's folder.
# Ends with 'N of RUNS runs showed a fault'; exits 1 when one did, 2 when none did but one had a harness failure.
set -uo pipefail
# shellcheck source=env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# shellcheck source=qtractor/common.sh
source "$top/scripts/qtractor/common.sh"

usage() { sed -n '2,/^set -uo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'; exit 2; }

logs="$build_dir/qtractor-program"
parse_arguments "$@"
[ ${#positional[@]} -ge 1 ] && [ ${#positional[@]} -le 2 ] || usage
runs="${positional[1]:-4}"
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
step_seconds="${THARNLY_QTRACTOR_STEP_SECONDS:-30}"
follow_seconds="${THARNLY_QTRACTOR_FOLLOW_SECONDS:-5}"
session="$top/../shared/hosts/qtractor/full-mix-ghost.qts"
[ -f "$session" ] || { echo "no session file at $session" >&2; exit 2; }
host="$build_dir/host/tharnly_host"
[ -x "$host" ] || { echo "no test host at $host (scripts/build.sh builds it)" >&2; exit 2; }
rate=48000
session_program=14 midi_program=3

# The form is read through the accessibility bus: its own D-Bus session bus per run, and Debian's python3 for
# the bus's GObject bindings.
extra=()
command -v dbus-daemon >/dev/null 2>&1 || extra+=(dbus-daemon)
command -v dbus-send >/dev/null 2>&1 || extra+=(dbus-bin)
[ -x /usr/libexec/at-spi-bus-launcher ] || extra+=(at-spi2-core)
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null || extra+=(python3-gi gir1.2-atspi-2.0)
qtractor_setup "${positional[0]}" ${extra[@]+"${extra[@]}"}
form_tool() { /usr/bin/python3 "$qtractor_tools/form.py" "$@"; }

prepare_logs
midi_session="$logs/midi-track.qts"
# The form at a place where the whole of it is on the 1600x1000 screen, for the pictures.
state_tool midi-session "$session" "$midi_session" "$midi_program" 990,0 > "$logs/midi-track.txt" \
    || { cat "$logs/midi-track.txt"; echo "could not make a MIDI track of $session" >&2; exit 2; }
session_name="$(sed -n 's:.*<session [^>]*name="\([^"]*\)".*:\1:p' "$midi_session" | head -n 1)"
# The programs' values as the test host reads them, for the same bundle (its own HOME: it loads the plug-in).
host_home="$(mktemp -d /tmp/tharnly-qtractor-host.XXXXXX)"
HOME="$host_home" XDG_CONFIG_HOME="$host_home/.config" XDG_DATA_HOME="$host_home/.local/share" \
    XDG_CACHE_HOME="$host_home/.cache" timeout 120 "$host" programs --bundle "$bundle" \
    > "$logs/programs.tsv" 2> "$logs/programs.err"
host_status=$?
rm -rf "$host_home"
[ "$host_status" = 0 ] || { echo "the test host could not read the programs (see $logs/programs.err)" >&2; exit 2; }
program_name() { awk -F'\t' -v p="$1" '$1 == "program" && $2 == p { print $3 }' "$logs/programs.tsv"; }
{
    describe_setup
    echo "session: $midi_session (from $session: $(cat "$logs/midi-track.txt"))"
    echo "runs: $runs (order A: MIDI route $midi_program, Program box, MIDI route $midi_program;" \
         "order B: Program box, MIDI route $midi_program, Program box);" \
         "follow limit ${follow_seconds}s, step limit ${step_seconds}s"
} | tee "$logs/setup.txt"

# Qtractor sends a MIDI track's bank and program when its transport starts only with this option on; otherwise
# the send waits for the next change of MIDI connections.
qtractor_options=("Midi\\ResetAllControllers=true")
# Qt joins the accessibility bus only when it is there as Qtractor starts; "always on" since no screen reader asks.
qtractor_env=(QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1)
a11y_up() {
    timeout 5 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1
}
session_bus_up() { [ -s "$scratch/dbus-address" ]; }
start_buses() {  # a session bus of the run's own and the accessibility bus's launcher on it
    dbus-daemon --session --nofork --address="unix:path=$scratch/session-bus" --print-address=3 \
        3>"$scratch/dbus-address" > "$run_dir/dbus.log" 2>&1 &
    side_pids+=($!)
    wait_for "the session bus" session_bus_up || return 1
    DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$scratch/dbus-address")"
    export DBUS_SESSION_BUS_ADDRESS
    /usr/libexec/at-spi-bus-launcher --launch-immediately > "$run_dir/a11y.log" 2>&1 &
    side_pids+=($!)
    wait_for "the accessibility bus" a11y_up || return 1
    log "session bus $DBUS_SESSION_BUS_ADDRESS, accessibility bus up"
}
before_qtractor=start_buses

form_window=""
find_form() { form_window="$(window_named '^Tharnly - .* — Qtractor$')"; [ -n "$form_window" ]; }
open_form() {  # a double click on the track's plug-in item opens its form (OpenEditor=false)
    local attempt xy
    for attempt in 1 2 3; do
        xy="$(form_tool centre 'list item' Tharnly 2>> "$run_log")" || { sleep 1; continue; }
        # shellcheck disable=SC2086
        xdotool mousemove $xy click --repeat 2 --delay 80 1 2>/dev/null
        step_seconds=5 wait_for "the plug-in's form" find_form && return 0
    done
    fail_reason="the plug-in's form did not open"
    return 1
}

# Qt's warnings about threads in qtractor.log: take_warnings PHASE adds those printed since the last call to the
# run's lines under PHASE, so that every line of the log is judged once.
log_mark=0
take_warnings() {
    local warnings
    warnings="$(tail -c +"$((log_mark + 1))" "$run_dir/qtractor.log" | grep -a -i 'thread' | sort | uniq -c \
                | sed 's/^ *\([0-9]*\) /\1x /' | paste -sd '|' | sed 's/|/; /g')"
    log_mark="$(stat -c %s "$run_dir/qtractor.log")"
    [ -n "$warnings" ] || return 0
    run_lines+=("$1: Qt warned: $warnings")
    run_fault=1
}

# follow STEP PROGRAM: reads the form until it shows PROGRAM or $follow_seconds pass; sets step_line.
shown=""
follow() {
    local step="$1" program="$2" name start t matches label closest differs
    name="$(program_name "$program")"
    start="$(now)"
    while true; do
        t="$(elapsed "$start")"
        if shown="$(form_tool show "$logs/programs.tsv" 2>> "$run_log")"; then
            IFS=$'\t' read -r matches label closest differs <<< "$shown"
            if [[ ",$matches," == *",$program,"* ]]; then
                step_line="the form showed program $program \"$name\" after ${t}s"
                break
            fi
        fi
        if awk -v t="$t" -v l="$follow_seconds" 'BEGIN { exit !(t >= l) }'; then
            if [ -z "$shown" ]; then
                step_line="STALE: the form could not be read for ${follow_seconds}s"
            elif [ "$matches" != "-" ]; then
                step_line="STALE: after ${t}s the form still showed the values of program $matches"
                step_line="$step_line (its Program row: \"$label\"), not program $program \"$name\""
            else
                step_line="STALE: after ${t}s the form showed no program's values (Program row \"$label\"; closest"
                step_line="$step_line program $closest, form/program: $differs), not program $program \"$name\""
            fi
            step_fault=1
            break
        fi
        sleep 0.5
    done
    log "$step: $step_line"
    local page
    for page in 1 4; do
        form_tool page "Page $page" 2>> "$run_log"
        sleep 0.3
        xwd -id "$form_window" -silent 2>/dev/null | form_tool png "$run_dir/$step-page$page.png" 2>> "$run_log"
    done
    form_tool dump > "$run_dir/$step-form.tsv" 2>> "$run_log"
}

# Qtractor's GUI answers a call on the accessibility bus in a millisecond or two, even on a busy machine. A timer
# left registered with its run loop makes its GUI thread sleep in select() for the timer's interval (30 ms) on
# every tick (qtractorVst3PluginHost::processEventHandlers): every click and redraw then waits too.
slow_ms=15
check_latency() {  # adds to step_line and sets step_fault when Qtractor's GUI answers slowly
    local ms
    ms="$(form_tool latency 2>> "$run_log")" || return 0
    log "the GUI answers a call in $ms ms"
    if awk -v m="$ms" -v l="$slow_ms" 'BEGIN { exit !(m > l) }'; then
        step_line="$step_line; SLOW: Qtractor's GUI took $ms ms to answer each call (a run-loop timer keeps it asleep?)"
        step_fault=1
    fi
}

# step STEP PROGRAM ACTION...: runs the action (a pick), follows it and takes in the warnings printed meanwhile.
step() {
    local name="$1" program="$2"
    shift 2
    take_warnings "before $name"
    step_fault=0
    "$@" 2>> "$run_log" || { fail_reason="could not pick for $name: $*"; return 1; }
    log "$name: $*"
    follow "$name" "$program"
    check_latency
    sleep 0.5
    run_lines+=("$name: $step_line")
    [ "$step_fault" = 0 ] || run_fault=1
    take_warnings "$name"
}
# midi_step NAME: the MIDI route's pick (the transport starts); then the transport stops, and the saved session
# must hold the program.
midi_step() {
    step "$1" "$midi_program" play || return 1
    play 2>> "$run_log"
    saved_program "$midi_program" "$1" || return 1
    take_warnings "stop and save"
}
# form_step NAME: the form's pick: the Program box's other number typed into it.
form_step() {
    local box
    box="$(form_tool dump 2>> "$run_log" | awk -F'\t' '$1 == "Program" { print ($3 >= 0.5 ? 0 : 1) }')"
    [ -n "$box" ] || { fail_reason="the form has no Program box"; return 1; }
    step "$1" "$([ "$box" = 1 ] && echo "$session_program" || echo 0)" form_tool set-program "$box"
}
play() {  # a click on the transport's Play button
    local xy
    xy="$(form_tool centre 'check box' Play)" || return 1
    # shellcheck disable=SC2086
    xdotool mousemove $xy click 1
}

# saved_program: saves the session and checks that its state holds program $1; else a harness failure.
saved_program() {
    save_session "$scratch/session.qts" || return 1
    local saved
    saved="$(state_tool preset "$scratch/session.qts")"
    log "saved: $saved"
    cp "$scratch/session.qts" "$run_dir/saved-$2.qts"
    [[ "$saved" == "currentPreset $1;"* ]] \
        || { fail_reason="the state saved after $2 holds $saved, not program $1: the pick never reached the plug-in"
             return 1; }
}

# One run. Sets run_result to followed, fault or harness, run_lines and fail_reason.
one_run() {
    run_result="harness" run_lines=() run_fault=0 log_mark=0
    start_run "$1" "$midi_session" || return
    wait_for "Qtractor's main window with the session" find_main || { log "$fail_reason"; shot open-failed; return; }
    log "main window $main_window"
    wait_engine || return
    open_form || { log "$fail_reason"; shot form-failed; return; }
    log "form $form_window"

    # Before any pick the form shows the session's program: the reading itself is proven here.
    step_fault=0
    follow loaded "$session_program"
    [ "$step_fault" = 0 ] || { fail_reason="before any pick: $step_line"; return; }
    check_latency
    run_lines+=("loaded: $step_line")
    [ "$step_fault" = 0 ] || run_fault=1
    take_warnings "start and load"

    if [ $(($1 % 2)) = 1 ]; then
        midi_step midi-first && form_step form && midi_step midi-again || { log "$fail_reason"; return; }
    else
        form_step form-first && midi_step midi && form_step form-again || { log "$fail_reason"; return; }
    fi

    # Quit: SIGTERM is Qtractor's own clean exit (the session was just saved, so it asks nothing).
    stop_pid "$q_pid" "$step_seconds"
    q_pid=""
    log "qtractor $stopped on SIGTERM"
    take_warnings "quit"
    [ "$stopped" = killed ] \
        && run_lines+=("note: Qtractor did not quit within ${step_seconds}s of SIGTERM and was killed")
    if [ "$run_fault" = 1 ]; then run_result="fault"; else run_result="followed"; fi
}

faults=0 followed=0
report_run() {
    case "$run_result" in
        followed) followed=$((followed + 1)); echo "run $1: followed ($2s)" ;;
        fault) faults=$((faults + 1)); echo "run $1: FAULT ($2s)" ;;
        *) echo "run $1: HARNESS FAILURE: $fail_reason ($2s)" ;;
    esac
    [ ${#run_lines[@]} -gt 0 ] && printf '    %s\n' "${run_lines[@]}"
    { [ ${#run_lines[@]} -gt 0 ] && printf '%s\n' "${run_lines[@]}"
      [ "$run_result" = harness ] && echo "harness failure: $fail_reason"; } > "$run_dir/result.txt"
}
run_all
finish "$faults of $runs runs showed a fault" "$followed followed every pick" "$faults"
