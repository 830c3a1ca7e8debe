#!/usr/bin/env bash
# Reopens a saved Qtractor session many times, each time in a fresh headless Qtractor, saves it again and tells
# whether Tharnly's saved state survived: every PARAM value and currentPreset of the state Qtractor writes must
# equal those of the session's original state.
#   scripts/qtractor.sh QTRACTOR_BINARY [RUNS] [RATE] [SESSION]
#     QTRACTOR_BINARY  a Qtractor with VST3 hosting, built by ../shared/hosts/qtractor/build.sh (OUT/inst/bin/qtractor;
#                      OUT/libfakeseq.so is preloaded when there is no /dev/snd/seq). This script never builds it.
#     RUNS             reopens (24)          RATE  the JACK dummy driver's sample rate (48000)
#     SESSION          ../shared/hosts/qtractor/full-mix-ghost.qts beside the checkout
#   --choices          reopen a variant of SESSION instead, made here from its state: the seven choice parameters
#                      sliderQualityMode, stutterDivision, noiseType, gateDelayMode, gateDelayDivision,
#                      gateDelayDivisionR and filterPosition moved off their defaults
#   --logs DIR         where the per-run logs go (build/qtractor/, emptied first)
#   THARNLY_BUNDLE=path                 the bundle (build/Tharnly_artefacts/Release/VST3/Tharnly.vst3)
#   THARNLY_QTRACTOR_FAKESEQ=path       the do-nothing ALSA sequencer to preload (beside the Qtractor build)
#   THARNLY_QTRACTOR_STEP_SECONDS=30    how long one step (start, load, save, quit) may take
#   THARNLY_QTRACTOR_SETTLE_SECONDS=3   how long the engine runs with the plug-in loaded before the save
# A RATE other than the session's makes Qtractor report the difference in a dialog (answered here) and forget the
# session's file name: the save then goes through its Save As dialog to a new file.
# Each run ends as "kept" (state equal), "LOST" (a value or the program differs; the ids are printed with both
# values) or "HARNESS FAILURE" (Qtractor did not start, load the plug-in, or save; no verdict on the plug-in).
# Ends with 'N of RUNS reopens changed the state'; exits 1 when a reopen changed it, 2 when none did but some run
# had a harness failure (or the arguments are wrong), 0 otherwise.
set -uo pipefail
# shellcheck source=env.sh
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
# shellcheck source=qtractor/common.sh
source "$top/scripts/qtractor/common.sh"

usage() { sed -n '2,/^set -uo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'; exit 2; }

choices=0
own_option() { [ "$1" = --choices ] && choices=1; }
logs="$build_dir/qtractor"
parse_arguments "$@"
[ ${#positional[@]} -ge 1 ] && [ ${#positional[@]} -le 4 ] || usage
qtractor="${positional[0]}"
runs="${positional[1]:-24}"
rate="${positional[2]:-48000}"
session="${positional[3]:-$top/../shared/hosts/qtractor/full-mix-ghost.qts}"
step_seconds="${THARNLY_QTRACTOR_STEP_SECONDS:-30}"
settle_seconds="${THARNLY_QTRACTOR_SETTLE_SECONDS:-3}"

[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
[[ "$rate" =~ ^[0-9]+$ ]] || { echo "RATE must be a number of hertz, not '$rate'" >&2; exit 2; }
[ -f "$session" ] || { echo "no session file at $session" >&2; exit 2; }
session="$(cd "$(dirname "$session")" && pwd)/$(basename "$session")"
qtractor_setup "$qtractor"

prepare_logs
original="$session"
if [ "$choices" = 1 ]; then
    original="$logs/choices-variant.qts"
    state_tool variant "$session" "$original" || { echo "could not make the choices variant of $session" >&2; exit 2; }
else
    state_tool check "$original" || { echo "$original holds no readable Tharnly state" >&2; exit 2; }
fi
session_rate="$(sed -n 's:.*<sample-rate>\([0-9]*\)</sample-rate>.*:\1:p' "$original" | head -n 1)"
session_name="$(sed -n 's:.*<session [^>]*name="\([^"]*\)".*:\1:p' "$original" | head -n 1)"
{
    describe_setup
    echo "session: $session$([ "$choices" = 1 ] && echo " (choices variant $original)")"
    echo "runs: $runs, JACK dummy at $rate Hz (session at $session_rate Hz), settle ${settle_seconds}s, step limit ${step_seconds}s"
} | tee "$logs/setup.txt"

rate_dialog=""
find_rate_dialog() { rate_dialog="$(window_named '^Error — Qtractor$')"; [ -n "$rate_dialog" ]; }

# One reopen. Sets run_result to kept, lost or harness, and fail_reason.
one_run() {
    run_result="harness"
    start_run "$1" "$original" || return

    # A session saved at another rate: Qtractor says so in a dialog (answered) and forgets the file name.
    local dialog save_target="$scratch/session.qts"
    if [ "$session_rate" != "$rate" ]; then
        wait_for "Qtractor's sample-rate dialog" find_rate_dialog \
            || { log "$fail_reason"; shot rate-dialog-missing; return; }
        xdotool windowfocus --sync "$rate_dialog" 2>/dev/null; xdotool key Return 2>/dev/null
        log "answered the sample-rate dialog"
        save_target="$scratch/saved-$rate.qts"
    fi
    wait_for "Qtractor's main window with the session" find_main || { log "$fail_reason"; shot open-failed; return; }
    log "main window $main_window"

    wait_engine || return
    log "engine connected; running ${settle_seconds}s"
    sleep "$settle_seconds"
    dialog="$(windows | awk -F'\t' '$2 == 1 && $3 ~ / — Qtractor$/ && $3 !~ /^(.*\/)?(session\.qts|'"$session_name"')( \[modified\])? — Qtractor$/ { print $3 }')"
    if [ -n "$dialog" ]; then
        fail_reason="unexpected window: $dialog"; log "$fail_reason"; shot unexpected-window; return
    fi
    alive "$q_pid" || { fail_reason="Qtractor exited before the save"; log "$fail_reason"; return; }

    save_session "$save_target" || { [ -n "$fail_reason" ] || fail_reason="Qtractor did not save"; return; }
    cp "$save_target" "$run_dir/saved.qts"

    # Quit: SIGTERM is Qtractor's own clean exit (it would ask first if the session were still modified).
    stop_pid "$q_pid" "$step_seconds"
    q_pid=""
    log "qtractor $stopped on SIGTERM"
    [ "$stopped" = killed ] && echo "note: Qtractor did not quit within ${step_seconds}s of SIGTERM and was killed" >> "$run_dir/result.txt"

    # The verdict.
    state_tool compare "$original" "$run_dir/saved.qts" >> "$run_dir/result.txt"
    case $? in
        0) run_result="kept" ;;
        1) run_result="lost" ;;
        *) fail_reason="the saved session holds no readable state: $(tail -n 1 "$run_dir/result.txt")" ;;
    esac
    grep -q '^qtractor params.* track mute 0$' "$run_dir/result.txt" \
        || echo "note: track 1 is not unmuted in the saved session" >> "$run_dir/result.txt"
}

lost=0 kept=0
report_run() {
    case "$run_result" in
        kept) kept=$((kept + 1)); echo "run $1: kept ($2s)" ;;
        lost) lost=$((lost + 1)); echo "run $1: LOST ($2s)"; grep '^differs ' "$run_dir/result.txt" | sed 's/^differs /    /' ;;
        *) echo "run $1: HARNESS FAILURE: $fail_reason ($2s)"; echo "harness failure: $fail_reason" >> "$run_dir/result.txt" ;;
    esac
    grep '^note: ' "$run_dir/result.txt" 2>/dev/null | sed 's/^/    /'
}
run_all
finish "$lost of $runs reopens changed the state" "$kept kept it" "$lost"
