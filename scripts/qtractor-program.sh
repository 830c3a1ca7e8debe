#!/usr/bin/env bash
# Picks programs in a fresh headless Qtractor through a MIDI track's program route, the plug-in's parameter form
# and the plug-in's own window, and tells whether each pick holds as Tharnly promises Qtractor and whether Qt warns
# about threads. Tharnly never asks Qtractor to read its values again (restartComponent): Qtractor queues every
# value that changed into the input changes its audio thread may be reading, from the calling thread, and grows
# that queue there. So a program Qtractor picks itself (a MIDI track's bank and program, sent on its MIDI sync
# thread when its transport starts or from Track > Instrument; the form's Program box) plays and is saved at once,
# while the form may keep the values it showed; a program the user picks in Tharnly's window reaches Qtractor as
# the user's edits, a few each time its audio thread has run two blocks, and the form follows.
#   scripts/qtractor-program.sh QTRACTOR_BINARY [RUNS]
#     QTRACTOR_BINARY  a Qtractor with VST3 hosting, as for scripts/qtractor.sh
#     RUNS             fresh Qtractors (4): odd runs pick in order A below, even runs in order B
#   --logs DIR         where the per-run logs go (build/qtractor-program/, emptied first)
#   THARNLY_BUNDLE=path                  the bundle (build/Tharnly_artefacts/Release/VST3/Tharnly.vst3); the
#                                        build's test host (build/host/tharnly_host) reads its programs' values
#   THARNLY_QTRACTOR_FAKESEQ=path        as for scripts/qtractor.sh
#   THARNLY_QTRACTOR_STEP_SECONDS=30     how long one step (start, load, open, roll, save, quit) may take
#   THARNLY_QTRACTOR_FOLLOW_SECONDS=5    how long the form may take to show a program picked in Tharnly's window
#   THARNLY_QTRACTOR_PLAY_SECONDS=1      how long the transport plays once rolling, at a MIDI pick
# Each run turns ../shared/hosts/qtractor/full-mix-ghost.qts's track into a MIDI track holding the same Tharnly
# (program 14, "Full Mix Ghost"), with the track's own bank 0 and program 3, opens Tharnly's form, checks that it
# shows program 14 (the reading itself is proven there), and picks in one of two orders:
#   A  midi-first   presses Play: Qtractor sends the track's program 3 as the transport starts; once JACK's
#                   transport has rolled THARNLY_QTRACTOR_PLAY_SECONDS, Play again stops it
#      form         types into the form's Program box the other of the two numbers it can hold, 0 or 1: Qtractor
#                   sends the box's number as the parameter's 0..1 value (0 picks program 0, 1 program 14) and
#                   keeps a whole number there (1 for program 14, 0 for any other), so typing what it holds picks
#                   nothing
#      midi-again   program 3 through the MIDI route again, after a pick on Qtractor's own thread
#      editor       opens Tharnly's window with the form's Edit button, skips its first-run briefing (SKIP
#                   BRIEFING) and clicks its next-program arrow: the program after the one saved last (4)
#   B  form-first   the Program box's pick, the run's first pick
#      midi         program 3 through the MIDI route
#      form-again   the Program box's pick
#      editor       the next-program arrow (after program 14, the last, comes program 0)
# After each pick the session is saved. A pick of Qtractor's own (midi, form) passes when Tharnly's state in that
# save holds the program, Qt printed no thread warning ("Timers cannot be started from another thread" and the
# like) meanwhile, and Qtractor's GUI still answers the accessibility bus within 15 ms a call; what its form shows
# then is noted, not judged. The editor's pick passes on the same terms and when, within
# THARNLY_QTRACTOR_FOLLOW_SECONDS, the form shows the picked program (every slider, check box and spin box, the
# Program row's among them, holds what Qtractor's copy holds for the program's value as the test host reads it;
# read through the bus). Each run ends as "passed", "FAULT" (a saved state held another program, the form did not
# follow the editor's pick, the GUI answered slowly, Qt warned at any time, or Qtractor died) or "HARNESS FAILURE"
# (no verdict: Qtractor did not start, load, open a window, roll or stop its transport or save, or a click on
# Tharnly's window changed nothing there). Each step leaves pictures of the form's Page 1 (its Crunch differs
# between programs 0, 3, 4 and 14) and Page 4 (the Program row) as STEP-page1.png and STEP-page4.png, the form's
# rows as read (STEP-form.tsv) and the saved session (saved-STEP.qts) in the run's folder; the editor step a
# picture of Tharnly's window (editor.png).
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
play_seconds="${THARNLY_QTRACTOR_PLAY_SECONDS:-1}"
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
program_count="$(awk -F'\t' '$1 == "program"' "$logs/programs.tsv" | wc -l)"
{
    describe_setup
    echo "session: $midi_session (from $session: $(cat "$logs/midi-track.txt"))"
    echo "runs: $runs (order A: MIDI route $midi_program, Program box, MIDI route $midi_program, Tharnly's window;" \
         "order B: Program box, MIDI route $midi_program, Program box, Tharnly's window);" \
         "follow limit ${follow_seconds}s, playing ${play_seconds}s, step limit ${step_seconds}s"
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
transport_log=""
transport_is() { [ "$(tail -n 1 "$transport_log" | cut -d' ' -f2)" = "$1" ]; }
# A session bus of the run's own, the accessibility bus's launcher on it, and JACK's transport watched from before
# Qtractor starts (each JACK client that comes and goes makes Qtractor put off its connections).
start_side() {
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
    transport_log="$run_dir/transport.log"
    python3 "$qtractor_tools/transport.py" watch "$transport_log" 2>> "$run_log" &
    side_pids+=($!)
    wait_for "the transport watcher" test -s "$transport_log"
}
before_qtractor=start_side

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

# read_form PROGRAM: reads the form once; true when it shows PROGRAM. Sets form_line to what it shows.
form_line=""
read_form() {
    local program="$1" shown matches label closest differs
    shown="$(form_tool show "$logs/programs.tsv" 2>> "$run_log")" || { form_line="could not be read"; return 1; }
    IFS=$'\t' read -r matches label closest differs <<< "$shown"
    if [ "$matches" != "-" ]; then
        form_line="showed the values of program $matches (its Program row: \"$label\")"
    else
        form_line="showed no program's values (Program row \"$label\"; closest program $closest,"
        form_line="$form_line form/program: $differs)"
    fi
    [[ ",$matches," == *",$program,"* ]]
}
# follow STEP PROGRAM: reads the form until it shows PROGRAM, or sets step_fault once $follow_seconds pass.
follow() {
    local step="$1" program="$2" start t
    start="$(now)"
    while true; do
        if read_form "$program"; then
            step_line="the form showed program $program \"$(program_name "$program")\" after $(elapsed "$start")s"
            break
        fi
        t="$(elapsed "$start")"
        if awk -v t="$t" -v l="$follow_seconds" 'BEGIN { exit !(t >= l) }'; then
            step_line="STALE: after ${t}s the form $form_line, not program $program \"$(program_name "$program")\""
            step_fault=1
            break
        fi
        sleep 0.5
    done
    log "$step: $step_line"
}
form_pictures() {  # STEP: pictures of the form's pages 1 and 4, and its rows
    local page
    for page in 1 4; do
        form_tool page "Page $page" 2>> "$run_log"
        sleep 0.3
        xwd -id "$form_window" -silent 2>/dev/null | form_tool png "$run_dir/$1-page$page.png" 2>> "$run_log"
    done
    form_tool dump > "$run_dir/$1-form.tsv" 2>> "$run_log"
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

# saved_program STEP PROGRAM: saves the session; Tharnly's state there must hold PROGRAM, else step_fault. Sets
# saved_preset. Returns 1 (a harness failure) when the session could not be saved or read.
saved_preset=""
saved_program() {
    local saved
    save_session "$scratch/session.qts" || return 1
    saved="$(state_tool preset "$scratch/session.qts")"
    log "saved: $saved"
    cp "$scratch/session.qts" "$run_dir/saved-$1.qts"
    saved_preset="$(sed -n 's/^currentPreset \([0-9]*\);.*/\1/p' <<< "$saved")"
    [ -n "$saved_preset" ] || { fail_reason="the state saved after $1 names no program: $saved"; return 1; }
    if [ "$saved_preset" = "$2" ]; then
        step_line="saved with program $2 \"$(program_name "$2")\"; $step_line"
    else
        step_line="LOST: the state saved after it holds program $saved_preset, not program $2; $step_line"
        step_fault=1
    fi
}

# The picks: each sets picked to the program it picks, or fail_reason and returns 1.
click() {  # ROLE NAME [form]: a real click on a widget of the main window (or the form)
    local xy
    xy="$(form_tool centre "$@")" || return 1
    # shellcheck disable=SC2086
    xdotool mousemove $xy click 1
}
pick_midi() {  # Play, which sends the track's program; Play again once the transport has rolled a while
    picked="$midi_program"
    transport_is stopped || { fail_reason="JACK's transport is not stopped before Play"; return 1; }
    click 'check box' Play || { fail_reason="no Play button"; return 1; }
    wait_for "JACK's transport to roll" transport_is rolling || return 1
    sleep "$play_seconds"
    click 'check box' Play || { fail_reason="no Play button"; return 1; }
    wait_for "JACK's transport to stop" transport_is stopped
}
pick_form() {  # the Program box's other number typed into it
    local box
    box="$(form_tool dump | awk -F'\t' '$1 == "Program" { print ($3 >= 0.5 ? 0 : 1) }')"
    [ -n "$box" ] || { fail_reason="the form has no Program box"; return 1; }
    picked=0
    [ "$box" = 1 ] && picked=$((program_count - 1))
    form_tool set-program "$box" || { fail_reason="could not type $box into the Program box"; return 1; }
}
# Tharnly's window at scale 1, in its own pixels: the first-run briefing's SKIP BRIEFING button (where the
# briefing's paper is light, the window's panels dark), the preset box and the next-program arrow.
skip_button=(182 481 126 26) skip_at=(245 494) preset_box=(680 33 128 30) next_at=(862 48)
editor_window=""
find_editor() {  # a window with the form's title that is not the form
    editor_window="$(windows | F="$form_window" awk -F'\t' '
        $2 == 1 && $1 != ENVIRON["F"] && $3 ~ /^Tharnly - .* — Qtractor$/ { print $1; exit }')"
    [ -n "$editor_window" ]
}
editor_region() { xwd -id "$editor_window" -silent 2>/dev/null | form_tool region "$@"; }
briefing_is() {  # shown or gone
    local region
    region="$(editor_region "${skip_button[@]}")" || return 1
    if [ "$1" = shown ]; then [ "${region%% *}" -ge 100 ]; else [ "${region%% *}" -lt 100 ]; fi
}
box_before=""
pick_editor() {  # opens Tharnly's window from the form, skips the briefing and clicks the next-program arrow
    picked=$(((saved_preset + 1) % program_count))
    click 'check box' Edit form || { fail_reason="the form has no Edit button"; return 1; }
    wait_for "Tharnly's window" find_editor || return 1
    log "Tharnly's window $editor_window"
    wait_for "Tharnly's briefing" briefing_is shown || return 1
    xdotool mousemove --window "$editor_window" "${skip_at[@]}" click 1
    wait_for "Tharnly's briefing to go" briefing_is gone || return 1
    box_before="$(editor_region "${preset_box[@]}")" || { fail_reason="no picture of Tharnly's window"; return 1; }
    take_warnings "opening Tharnly's window"
    xdotool mousemove --window "$editor_window" "${next_at[@]}" click 1
}

# step KIND NAME: one pick (pick_KIND), the form after it (only the pick in Tharnly's window must show there), how
# fast the GUI answers, the save and its state, and Qt's warnings meanwhile. Returns 1 with fail_reason set when
# the harness could not do its part.
step() {
    local kind="$1" name="$2" box_after
    take_warnings "before $name"
    step_fault=0 step_line="" fail_reason=""
    "pick_$kind" 2>> "$run_log" || { fail_reason="${fail_reason:-the pick failed}"; return 1; }
    log "$name: picked program $picked"
    if [ "$kind" = editor ]; then
        follow "$name" "$picked"
        box_after="$(editor_region "${preset_box[@]}" 2>> "$run_log")"
        [ -n "$box_after" ] && [ "$box_after" != "$box_before" ] \
            || { fail_reason="the click on Tharnly's next-program arrow changed nothing in its preset box"
                 return 1; }
        xwd -id "$editor_window" -silent 2>/dev/null | form_tool png "$run_dir/editor.png" 2>> "$run_log"
    else
        read_form "$picked"
        step_line="the form, not judged, $form_line"
        log "$name: $step_line"
    fi
    form_pictures "$name"
    check_latency
    saved_program "$name" "$picked" || return 1
    run_lines+=("$name: $step_line")
    [ "$step_fault" = 0 ] || run_fault=1
    take_warnings "$name"
}

# died STEP: true when Qtractor is gone, in the middle of a run a fault, with its exit status.
died() {
    alive "$q_pid" && return 1
    [ -n "$q_status" ] || { wait "$q_pid" 2>/dev/null; q_status=$?; }
    local how="exit status $q_status"
    [ "$q_status" -gt 128 ] && how="signal $((q_status - 128)) (SIG$(kill -l $((q_status - 128)) 2>/dev/null))"
    run_lines+=("$1: CRASHED: Qtractor died ($how)")
    log "Qtractor died ($how)"
    q_pid=""
    run_fault=1
}

# One run. Sets run_result to passed, fault or harness, run_lines and fail_reason.
one_run() {
    run_result="harness" run_lines=() run_fault=0 log_mark=0 q_status="" saved_preset="$session_program"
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

    local steps=(form:form-first midi:midi form:form-again editor:editor) s  # KIND:NAME, order B
    [ $(($1 % 2)) = 1 ] && steps=(midi:midi-first form:form midi:midi-again editor:editor)
    for s in "${steps[@]}"; do
        step "${s%%:*}" "${s#*:}" && continue
        fail_reason="${s#*:}: $fail_reason"
        log "$fail_reason"
        shot "${s#*:}-failed"
        died "${s#*:}" || return
        run_result="fault"
        return
    done

    # Quit: SIGTERM is Qtractor's own clean exit (the session was just saved, so it asks nothing).
    stop_pid "$q_pid" "$step_seconds"
    q_pid=""
    log "qtractor $stopped on SIGTERM"
    take_warnings "quit"
    [ "$stopped" = killed ] \
        && run_lines+=("note: Qtractor did not quit within ${step_seconds}s of SIGTERM and was killed")
    if [ "$run_fault" = 1 ]; then run_result="fault"; else run_result="passed"; fi
}

faults=0 passed=0
report_run() {
    case "$run_result" in
        passed) passed=$((passed + 1)); echo "run $1: passed ($2s)" ;;
        fault) faults=$((faults + 1)); echo "run $1: FAULT ($2s)" ;;
        *) echo "run $1: HARNESS FAILURE: $fail_reason ($2s)" ;;
    esac
    [ ${#run_lines[@]} -gt 0 ] && printf '    %s\n' "${run_lines[@]}"
    { [ ${#run_lines[@]} -gt 0 ] && printf '%s\n' "${run_lines[@]}"
      [ "$run_result" = harness ] && echo "harness failure: $fail_reason"; } > "$run_dir/result.txt"
}
run_all
finish "$faults of $runs runs showed a fault" "$passed passed every step" "$faults"
