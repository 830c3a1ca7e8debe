#!/usr/bin/env bash
# What the Qtractor proofs (scripts/qtractor.sh, scripts/qtractor-program.sh, scripts/qtractor-transport.sh) share:
# a headless Qtractor run (its own HOME, X server and JACK server, every process stopped by its own id), the windows
# and waits around it, the save, the argument, run and summary loops, and the state tool (state.py beside this
# file). Sourced after env.sh; the caller sets step_seconds, rate and session_name and calls qtractor_setup once its
# arguments are read.

qtractor_tools="$top/scripts/qtractor"
state_tool() { python3 "$qtractor_tools/state.py" "$@"; }

# parse_arguments "$@": --logs DIR (or --logs=DIR) sets logs and -h/--help shows the caller's usage; any other
# option is refused unless the caller's own_option takes it (returns 0); the rest go to positional.
own_option() { return 1; }
parse_arguments() {
    positional=()
    while [ $# -gt 0 ]; do
        case "$1" in
            --logs) [ $# -ge 2 ] || usage; logs="$2"; shift ;;
            --logs=*) logs="${1#--logs=}" ;;
            -h|--help) usage ;;
            -*) own_option "$1" || { echo "unknown option $1" >&2; usage; } ;;
            *) positional+=("$1") ;;
        esac
        shift
    done
}

# qtractor_setup BINARY [PACKAGE...]: sets qtractor, bundle and preload (the do-nothing ALSA sequencer where the
# machine has none) and installs what the run needs, the named packages too; exits 2 when something is missing.
qtractor_setup() {
    qtractor="$1"
    shift
    [ -x "$qtractor" ] && [ -f "$qtractor" ] \
        || { echo "no Qtractor binary at $qtractor (build it with ../shared/hosts/qtractor/build.sh)" >&2; exit 2; }
    qtractor="$(cd "$(dirname "$qtractor")" && pwd)/$(basename "$qtractor")"
    bundle="${THARNLY_BUNDLE:-$build_dir/Tharnly_artefacts/Release/VST3/Tharnly.vst3}"
    [ -f "$bundle/Contents/x86_64-linux/Tharnly.so" ] || { echo "no plug-in bundle at $bundle" >&2; exit 2; }
    bundle="$(cd "$bundle" && pwd)"

    preload=""
    if [ ! -e /dev/snd/seq ]; then
        preload="${THARNLY_QTRACTOR_FAKESEQ:-$(dirname "$qtractor")/../../libfakeseq.so}"
        [ -f "$preload" ] \
            || { echo "no /dev/snd/seq and no $preload to stand in for it (build.sh makes OUT/libfakeseq.so)" >&2; exit 2; }
        preload="$(cd "$(dirname "$preload")" && pwd)/$(basename "$preload")"
    fi

    # Installed when missing (Qtractor's own libraries came with build.sh).
    local need=("$@")
    command -v Xvfb >/dev/null 2>&1 || need+=(xvfb)
    command -v xdotool >/dev/null 2>&1 || need+=(xdotool)
    command -v xwininfo >/dev/null 2>&1 || need+=(x11-utils)
    command -v xwd >/dev/null 2>&1 || need+=(x11-apps)
    { command -v jackd && command -v jack_lsp && command -v jack_wait; } >/dev/null 2>&1 || need+=(jackd2)
    command -v python3 >/dev/null 2>&1 || need+=(python3)
    if [ ${#need[@]} -gt 0 ]; then
        bash "$top/scripts/packages.sh" "${need[@]}" || { echo "could not install ${need[*]}" >&2; exit 2; }
    fi
}

# Empties the logs folder, only when it is empty or one of these scripts made (it holds setup.txt); sets logs to
# its absolute path.
prepare_logs() {
    if [ -d "$logs" ] && [ -n "$(ls -A "$logs")" ] && [ ! -f "$logs/setup.txt" ]; then
        echo "$logs is not empty and holds no earlier run of this script: not emptying it" >&2; exit 2
    fi
    rm -rf "$logs"
    mkdir -p "$logs" || exit 2
    logs="$(cd "$logs" && pwd)"
}

# The first lines of setup.txt: which Qtractor and which bundle.
describe_setup() {
    local version_home version
    version_home="$(mktemp -d /tmp/tharnly-qtractor-version.XXXXXX)"
    chmod 700 "$version_home"
    version="$(cd "$version_home" && HOME="$version_home" XDG_RUNTIME_DIR="$version_home" QT_QPA_PLATFORM=offscreen \
               timeout 20 "$qtractor" --version 2>&1 | grep '^Qtractor ' | head -n 1)"
    rm -rf "$version_home"
    echo "qtractor: $qtractor (${version:-its version unknown})"
    echo "bundle: $bundle (Tharnly.so of $(stat -c '%y' "$bundle/Contents/x86_64-linux/Tharnly.so" | cut -c1-19)," \
         "sha256 $(sha256sum "$bundle/Contents/x86_64-linux/Tharnly.so" | cut -c1-12); checkout at $(git -C "$top" log -1 --format=%h 2>/dev/null))"
}

# --- one run's processes, stopped by their own ids ------------------------------------------------------------
# side_pids: processes the caller starts for a run (stopped after Qtractor, before JACK and X, last one first).
q_pid="" jack_pid="" xvfb_pid="" scratch="" side_pids=()
alive() {  # the process exists and is not a zombie
    [ -n "$1" ] && [ -r "/proc/$1/stat" ] && [ "$(sed 's/^.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null)" != Z ]
}
stopped="" stopped_status=""
stop_pid() {  # pid seconds: TERM, then KILL after that long; sets stopped to exited, killed or gone, and
              # stopped_status to the process's exit status (128 + the signal when a signal ended it)
    local pid="$1" limit="$2" _
    stopped=gone stopped_status=""
    [ -n "$pid" ] || return 0
    alive "$pid" || { wait "$pid" 2>/dev/null; stopped_status=$?; return 0; }
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 $((limit * 10))); do
        alive "$pid" || { wait "$pid" 2>/dev/null; stopped_status=$?; stopped=exited; return 0; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    stopped_status=$?
    stopped=killed
}
stop_run() {
    local i
    stop_pid "$q_pid" 5
    for ((i = ${#side_pids[@]} - 1; i >= 0; i--)); do stop_pid "${side_pids[i]}" 5; done
    stop_pid "$jack_pid" 5
    stop_pid "$xvfb_pid" 5
    q_pid="" jack_pid="" xvfb_pid="" side_pids=()
    [ -n "$scratch" ] && rm -rf "$scratch"
    scratch=""
}
trap 'stop_run' EXIT
trap 'stop_run; exit 130' INT TERM

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# The X windows of the run's display, a line each: id, mapped (1/0), name.
windows() {
    local w name
    for w in $(xdotool search --name '.' 2>/dev/null); do
        name="$(xdotool getwindowname "$w" 2>/dev/null)" || continue
        if xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable'; then
            printf '%s\t1\t%s\n' "$w" "$name"
        else
            printf '%s\t0\t%s\n' "$w" "$name"
        fi
    done
}
# The first mapped window whose name matches the extended regex.
window_named() { windows | RE="$1" awk -F'\t' '$2 == 1 && $3 ~ ENVIRON["RE"] { print $1; exit }'; }

# Waits until the command succeeds or $step_seconds pass, failing early when Qtractor has exited (its exit status
# then in q_status). Polls every $poll seconds (0.2 unless set for the call).
q_status=""
wait_for() {
    local what="$1" deadline=$((SECONDS + step_seconds))
    shift
    while true; do
        "$@" && return 0
        if [ -n "$q_pid" ] && ! alive "$q_pid"; then
            wait "$q_pid" 2>/dev/null
            q_status=$?
            fail_reason="Qtractor exited (status $q_status) while waiting for $what"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail_reason="timed out after ${step_seconds}s waiting for $what"
            return 1
        fi
        sleep "${poll:-0.2}"
    done
}

log() { echo "[$(elapsed "$run_start")s] $*" >> "$run_log"; }
shot() {  # on a failure: the display's windows into the steps log, and a picture of the screen
    windows | awk -F'\t' '$2 == 1 { print "    window " $1 ": " $3 }' >> "$run_log"
    xwd -root -silent 2>/dev/null | gzip > "$run_dir/$1.xwd.gz" 2>/dev/null || true
}

main_window=""
find_main() {  # Qtractor's main window: its title is the session's file, or its name once the file is forgotten
    main_window="$(window_named "^(.*/)?(session\\.qts|$session_name)( \\[modified\\])? — Qtractor\$")"
    [ -n "$main_window" ]
}
plugin_loaded() { grep -qF "$scratch/home/.vst3/Tharnly.vst3/Contents/x86_64-linux/Tharnly.so" "/proc/$q_pid/maps" 2>/dev/null; }
engine_connected() { timeout 10 jack_lsp -c 2>/dev/null | grep -A1 -x 'Qtractor:Master/out_1' | grep -q 'system:playback_1'; }
display_up() { [ -s "$scratch/display" ]; }
jack_up() { timeout 10 jack_lsp >/dev/null 2>&1; }
saved_before=""
file_saved() {  # the save target was written since save_session began, and has stopped growing
    local target="$1" size1 size2
    [ -f "$target" ] || return 1
    [ "$(stat -c %y "$target")" != "$saved_before" ] || return 1
    size1="$(stat -c %s "$target")"; sleep 0.3; size2="$(stat -c %s "$target")"
    [ "$size1" = "$size2" ] && grep -q '</session>' "$target"
}
any_window() { [ -n "$(window_named ' — Qtractor$')" ]; }
save_dialog=""
find_save_dialog() { save_dialog="$(window_named '^Save Session — Qtractor$')"; [ -n "$save_dialog" ]; }
key_to_main() {  # gives the main window the focus and selects track 1, then sends the keys
    xdotool windowfocus --sync "$main_window" 2>/dev/null || return 1
    xdotool mousemove --window "$main_window" 70 150 click 1 2>/dev/null || return 1
    sleep 0.3
    local k
    for k in "$@"; do xdotool key "$k" 2>/dev/null || return 1; sleep 0.3; done
}

# start_run N SESSION: a fresh HOME with the bundle in ~/.vst3 and Qtractor's settings (nothing of the real HOME
# is seen), a private X server and JACK server, then Qtractor opening a copy of SESSION ($scratch/session.qts),
# up to its first window. The caller may set qtractor_options (more lines for [Options] in Qtractor.conf),
# qtractor_env (VAR=value for Qtractor) and before_qtractor (a function run once JACK is up, which may start
# side_pids). Sets run_dir, run_log, run_start and scratch; returns 1 with fail_reason set when a step fails.
start_run() {
    local n="$1" session_file="$2"
    run_dir="$logs/run-$(printf %02d "$n")"
    mkdir -p "$run_dir"
    run_log="$run_dir/steps.log"
    run_start="$(now)"
    fail_reason=""
    scratch="$(mktemp -d /tmp/tharnly-qtractor.XXXXXX)"
    chmod 700 "$scratch"

    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
    export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/runtime"
    mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/rncbc.org" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    cp -r "$bundle" "$HOME/.vst3/Tharnly.vst3"
    # Qtractor keeps its display options under [Options]: with Display\StdoutCapture off, what Qt and the plug-in
    # print reaches qtractor.log instead of Qtractor's Messages window.
    {
        printf '[Plugins]\nOpenEditor=false\n\n[AutoSave]\nEnabled=false\n\n[Options]\nDisplay\\StdoutCapture=false\n'
        [ -n "${qtractor_options+set}" ] && printf '%s\n' "${qtractor_options[@]}"
    } > "$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf"
    cp "$session_file" "$scratch/session.qts"
    chmod u+w "$scratch/session.qts"

    # A private X server; -displayfd picks a free display.
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" > "$run_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for "Xvfb" display_up || { log "$fail_reason"; return 1; }
    DISPLAY=":$(head -n 1 "$scratch/display")"
    export DISPLAY
    log "Xvfb on $DISPLAY"

    # A private JACK server (its own name) with the dummy driver.
    export JACK_DEFAULT_SERVER="tharnly-qtractor-$$-$n" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p 256 > "$run_dir/jackd.log" 2>&1 &
    jack_pid=$!
    wait_for "jackd" jack_up || { log "$fail_reason"; return 1; }
    log "jackd $JACK_DEFAULT_SERVER at $rate Hz"

    if [ -n "${before_qtractor:-}" ]; then "$before_qtractor" || { log "$fail_reason"; return 1; }; fi

    (cd "$scratch" && exec env ${preload:+LD_PRELOAD="$preload"} ${qtractor_env+"${qtractor_env[@]}"} \
        "$qtractor" "$scratch/session.qts") > "$run_dir/qtractor.log" 2>&1 &
    q_pid=$!
    log "qtractor pid $q_pid"
    wait_for "a Qtractor window" any_window || { log "$fail_reason"; shot start-failed; return 1; }
}

# Waits for the plug-in to load and Qtractor's buses to reach JACK's system ports; returns 1 with fail_reason.
wait_engine() {
    wait_for "the plug-in to load" plugin_loaded || { log "$fail_reason"; shot load-failed; return 1; }
    log "plug-in loaded"
    # Each JACK client that comes and goes makes Qtractor put off connecting its buses: look seldom.
    sleep 1
    poll=2 wait_for "Qtractor's buses to connect to JACK's system ports" engine_connected \
        || { log "$fail_reason"; shot engine-failed; return 1; }
}

# save_session TARGET: makes the session modified (mutes and unmutes track 1 from the Track menu) and saves it
# (Ctrl+S, through the Save As dialog when TARGET is not the opened file). One retry. Returns 1 with fail_reason.
save_session() {
    local target="$1" attempt
    for attempt in 1 2; do
        find_main || { fail_reason="the main window is gone"; return 1; }
        saved_before="$(stat -c %y "$target" 2>/dev/null)"
        key_to_main alt+t s m || log "xdotool failed (mute)"
        sleep 0.3
        key_to_main alt+t s m || log "xdotool failed (unmute)"
        key_to_main ctrl+s || log "xdotool failed (save)"
        log "muted, unmuted, Ctrl+S (attempt $attempt)"
        if [ "$target" != "$scratch/session.qts" ]; then
            if wait_for "Qtractor's Save As dialog" find_save_dialog; then
                rm -f "$target"
                saved_before=""
                xdotool windowfocus --sync "$save_dialog" 2>/dev/null
                xdotool key ctrl+a 2>/dev/null
                xdotool type --delay 5 "$target" 2>/dev/null
                xdotool key Return 2>/dev/null
                log "typed $target into the Save As dialog"
            else
                log "$fail_reason"
                continue
            fi
        fi
        if wait_for "the session file to be written" file_saved "$target"; then
            sleep 0.5
            log "saved ($(stat -c %s "$target") bytes)"
            return 0
        fi
        log "$fail_reason"
        shot "save-attempt-$attempt"
        alive "$q_pid" || return 1
    done
    return 1
}

# run_all: the caller's one_run for each of its $runs runs, each followed by stop_run and the caller's
# report_run N SECONDS; counts the harness failures (run_result "harness") and the time.
run_all() {
    local n t
    harness=0 total_time=0
    for n in $(seq 1 "$runs"); do
        one_run "$n"
        stop_run
        t="$(elapsed "$run_start")"
        total_time="$(awk -v a="$total_time" -v b="$t" 'BEGIN { print a + b }')"
        [ "$run_result" = harness ] && harness=$((harness + 1))
        report_run "$n" "$t"
    done
}

# finish SUMMARY DETAILS FAULTS: prints the last line (also into summary.txt) and exits 1 when FAULTS > 0, 2 when
# only harness failures happened, 0 otherwise.
finish() {
    local details="$2"
    [ "$harness" -gt 0 ] && details="$details, $harness harness failures (no verdict)"
    echo "$1 ($details; $(awk -v a="$total_time" -v n="$runs" 'BEGIN { printf "%.1f", a / n }')s a run; logs in $logs)" \
        | tee "$logs/summary.txt"
    [ "$3" -gt 0 ] && exit 1
    [ "$harness" -gt 0 ] && exit 2
    exit 0
}
