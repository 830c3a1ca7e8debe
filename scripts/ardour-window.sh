#!/usr/bin/env bash
# Debian's Ardour 7.3 in its real window (its own Xvfb, no window manager, driven with xdotool): values set through
# Ardour, a program picked and then "Reset Plugin" from the processor's context menu, all before Tharnly's window
# was ever opened, then the window opened, the session saved and Ardour quit. The saved session must hold every
# value at its default. Ardour 7.3 offers the plug-in no run loop until its window opens, so whatever the plug-in
# left waiting for that loop arrives right when the window opens, after the Reset and before the save.
#   scripts/ardour-window.sh [RUNS]          RUNS fresh Ardours (12), the bundle from the build folder
#   scripts/ardour-window.sh --window-pick [RUNS]
#                                            the user's pick in Tharnly's own window instead (see below)
#   THARNLY_BUNDLE=path                      another bundle (the test host is still the build folder's)
#   THARNLY_ARDOUR_STEP_SECONDS=30           how long one step (start, a window or menu, the save, the quit) may take
# Each run, in a fresh HOME, X server and copy of one session (a stereo track holding Tharnly, made by a headless
# Ardour), does what a user does:
#   1  opens the session in the GUI Ardour (the Dummy backend) with Tharnly's window closed
#   2  Window > Scripting, types a line that runs scripts/ardour/set-values.lua (Crunch, Output, Machine Drift, Filter Cutoff
#      set through Ardour, nothing read) and presses Run, then closes that window the same way
#   3  the Mixer (Alt+M); right-click Tharnly in the strip's processor box, Presets > "Destroyed Loop" (the menu
#      walked with the keyboard: Ardour lists a plug-in's programs sorted by name)
#   4  the same menu, Presets > "Reset Plugin"
#   5  double-clicks the processor (Tharnly's own window), waits 2 s, Ctrl+S, Ctrl+Q ("Just quit" if asked)
# then a fresh headless Ardour loads the saved session and reads every value (as scripts/ardour.sh reads a
# reloaded snapshot). A run passes when each is at its default (`tharnly_host info`), fails when one is not (each
# is named; the run's not-default.tsv holds the saved, default and program values), and is a harness failure (no
# verdict) when a step could not be done: a window or menu that never came, a save that never happened, a pick
# that did not reach Ardour (the saved session names no "Destroyed Loop" as its last preset). The Presets menu
# holds "Delete the current preset" only once a preset is loaded, so the Reset is only chosen from a menu that grew
# by that row. Logs and a picture of the screen at each step go to build/ardour-window/run-NN/ (or the build
# folder's). Ends with 'N passed, N failed, N harness failures'; exits 1 when a run failed, 2 when none did but one
# had no verdict.
# With --window-pick, steps 3 and 4 give way to the user's own pick: Tharnly's window opened (double-click), its
# first-run briefing skipped and its next-program arrow clicked, then as in step 5. The values Ardour set are
# Crunch, Output and Machine Drift, which every program writes, and Filter Cutoff, which none does: the saved
# session must hold the picked program with Ardour's Filter Cutoff. JUCE's client asks Ardour to read every value
# again at once at that pick, and Ardour takes whatever the plug-in's controller holds over its own copy.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$top/scripts/ardour/common.sh"

scenario=reset
if [ "${1:-}" = --window-pick ]; then
    scenario=window-pick
    shift
fi
runs="${1:-12}"
[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
step_seconds="${THARNLY_ARDOUR_STEP_SECONDS:-30}"
# A value read back must be the default to float rounding; `tharnly_host info` prints six decimals.
tolerance=0.00001
program_name="Destroyed Loop"

bash "$top/scripts/packages.sh" ardour xdotool x11-utils x11-apps imagemagick || exit 2
# Debian's ImageMagick; another convert earlier on PATH may not read xwd.
convert=/usr/bin/convert
configure_and_build > "$build_dir/ardour-window-build.log" 2>&1 \
    || { tail -n 20 "$build_dir/ardour-window-build.log"; echo "the build failed" >&2; exit 2; }
bundle="$(cd "${THARNLY_BUNDLE:-$build_dir/Tharnly_artefacts/Release/VST3/Tharnly.vst3}" && pwd)" || exit 2
host="$build_dir/host/tharnly_host"

logs="$build_dir/ardour-window"
rm -rf "$logs"
mkdir -p "$logs"
start_test_sandbox --no-display

# Every parameter's default (normalised, by the name Ardour shows) and the program's values, from the test host.
"$host" info --bundle "$bundle" > "$logs/info.txt" 2> "$logs/info.err" \
    && "$host" programs --bundle "$bundle" > "$logs/programs.tsv" 2> "$logs/programs.err" \
    || { echo "the test host could not read $bundle (see $logs/info.err, programs.err)" >&2; exit 2; }
# "  4 crunch   795678125  "Crunch"  default 20.0  (0.200000)  continuous"; the host's own bypass and the
# client's program parameter (IDs in parentheses) are not the plug-in's values.
awk '$1 ~ /^[0-9]+$/ && $2 !~ /^\(/ && / default / {
         match ($0, /"[^"]*"/); name = substr ($0, RSTART + 1, RLENGTH - 2)
         match ($0, /\([-0-9.]+\)/); print name "\t" substr ($0, RSTART + 1, RLENGTH - 2) }' \
    "$logs/info.txt" > "$logs/defaults.tsv"
program_index="$(awk -F'\t' -v name="$program_name" '$1 == "program" && $3 == name { print $2 }' "$logs/programs.tsv")"
awk -F'\t' -v index_="$program_index" '$1 == "value" && $2 == index_ { print $5 "\t" $4 }' "$logs/programs.tsv" \
    > "$logs/program.tsv"
# Where the program stands in Ardour's Presets menu: Ardour sorts the plug-in's programs by name, byte by byte.
position="$(awk -F'\t' '$1 == "program" { print $3 }' "$logs/programs.tsv" | LC_ALL=C sort \
            | awk -v name="$program_name" '$0 == name { print NR - 1 }')"
if [ ! -s "$logs/defaults.tsv" ] || [ -z "$program_index" ] || [ -z "$position" ] || [ ! -s "$logs/program.tsv" ]; then
    echo "the test host lists no defaults or no program \"$program_name\" (see $logs/)" >&2
    exit 2
fi

# One HOME for every run to copy: the bundle scanned into Ardour's cache (cp -a keeps the times the cache is
# judged by), no first-run dialog (.a7), the Dummy backend offered, started at once and remembered as the one
# in use (else Ardour asks for an engine, and warns that the session's device changed), and the plug-in scan
# run at start so Ardour takes the scanner's cache.
template="$test_sandbox/template"
mkdir -p "$template"
export HOME="$template/home" XDG_CONFIG_HOME="$template/home/.config" XDG_DATA_HOME="$template/home/.local/share"
export XDG_CACHE_HOME="$template/home/.cache"
scan_bundle "$bundle"
[ -n "$uid" ] || { echo "Ardour's scanner found no plug-in in $bundle" >&2; exit 2; }
run_ardour "$logs/new-session" new-session.lua THARNLY_ARDOUR_SESSION="$template/session" THARNLY_ARDOUR_UID="$uid"
$finished && [ -f "$template/session/tharnly.ardour" ] \
    || { echo "the headless Ardour made no session (see $logs/new-session.out, .err)" >&2; exit 2; }
mkdir -p "$XDG_CONFIG_HOME/ardour7"
touch "$XDG_CONFIG_HOME/ardour7/.a7"
cat > "$XDG_CONFIG_HOME/ardour7/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="discover-plugins-on-start" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

# --- one run's processes, stopped by their own ids -------------------------------------------------------------
ardour_pid="" xvfb_pid=""
alive() { [ -n "$1" ] && [ -r "/proc/$1/stat" ] && [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
stop_pid() {  # pid seconds: TERM, then KILL after that long
    local pid="$1" limit="$2" _
    [ -n "$pid" ] || return 0
    if alive "$pid"; then
        kill -TERM "$pid" 2>/dev/null
        for _ in $(seq 1 $((limit * 10))); do alive "$pid" || break; sleep 0.1; done
        alive "$pid" && kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
    return 0
}
stop_run() {
    stop_pid "$ardour_pid" 5
    stop_pid "$xvfb_pid" 5
    ardour_pid="" xvfb_pid=""
}
trap 'stop_run; stop_test_sandbox' EXIT
trap 'exit 130' INT TERM

log() { echo "[$(date +%T.%N | cut -c1-12)] $*" >> "$run_log"; }
# The mapped windows at the top of the display, a line each: id, x, y, width, height, name.
mapped() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /^xwininfo: Window id:/ { name = $0; sub (/^[^"]*"?/, "", name); sub (/"$/, "", name) }
            /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
            /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
            /Map State: IsViewable/ { print id "\t" x "\t" y "\t" w "\t" h "\t" name }'
    done
}
# The first mapped window whose name matches the extended regex.
window_named() { mapped | RE="$1" awk -F'\t' '$6 ~ ENVIRON["RE"] { print $1; exit }'; }
shot_count=0
shot() {  # a picture of the whole screen and the windows on it, named for the step
    shot_count=$((shot_count + 1))
    local file
    file="$run_dir/$(printf %02d "$shot_count")-$1.png"
    xwd -root -silent 2>/dev/null | "$convert" xwd:- "png:$file" 2>/dev/null
    log "picture $(basename "$file"); mapped windows:"
    mapped | awk -F'\t' '{ print "    " $1 " " $4 "x" $5 "+" $2 "+" $3 " " $6 }' >> "$run_log"
}

# Waits until the command succeeds or $step_seconds pass, failing early when Ardour has exited.
wait_for() {
    local what="$1" deadline=$((SECONDS + step_seconds))
    shift
    while ! "$@"; do
        if [ -n "$ardour_pid" ] && ! alive "$ardour_pid"; then
            fail_reason="Ardour exited while waiting for $what"
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            fail_reason="no $what within ${step_seconds} s"
            return 1
        fi
        sleep 0.2
    done
}

display_up() { [ -s "$scratch/display" ]; }
main_alone() { [ "$(mapped | wc -l)" -eq 1 ]; }
main_window=""
find_main() { main_window="$(window_named '^\*?tharnly - Ardour$')"; [ -n "$main_window" ]; }
plugin_loaded() { grep -qF "$run_home/.vst3/Tharnly.vst3/Contents/x86_64-linux/Tharnly.so" "/proc/$ardour_pid/maps" 2>/dev/null; }
lua_window=""
find_lua() { lua_window="$(window_named '^\*?tharnly - Lua - Ardour$')"; [ -n "$lua_window" ]; }
no_lua() { ! find_lua; }
set_values_done() { grep -qx done "$marks" 2>/dev/null; }
plugin_window=""
find_plugin_window() { plugin_window="$(window_named '^Tharnly: ')"; [ -n "$plugin_window" ]; }
# Tharnly's own view inside Ardour's plug-in window (under Ardour's bar of presets): the window of the editor's
# width at scale 1, the vault closed.
editor_width=900
plugin_view=""
find_plugin_view() {
    plugin_view="$(xwininfo -tree -id "$plugin_window" 2>/dev/null \
        | awk -v w="$editor_width" '$1 ~ /^0x/ { for (i = 2; i <= NF; i++) if ($i ~ "^" w "x[0-9]+\\+") { print $1; exit } }')"
    [ -n "$plugin_view" ]
}
briefing_seen() { grep -qs seen_ "$run_home/.QuellanPlugins/QuellanPlugins.settings"; }
# Tharnly is the first processor of the mixer's only track strip, at this place in the main window (at 0, 0).
processor_x=331 processor_y=207
context_menu="" presets_menu=""
find_context_menu() {  # the mapped window over the processor, but the main one: "id x y width height"
    context_menu="$(mapped | awk -F'\t' -v x="$processor_x" -v y="$processor_y" -v main="$main_window" '
        $1 != main && $2 <= x && x < $2 + $4 && $3 <= y && y < $3 + $5 { print $1, $2, $3, $4, $5; exit }')"
    [ -n "$context_menu" ]
}
find_presets_menu() {  # the submenu: a mapped window that starts at the context menu's right edge
    local id x y w h
    read -r id x y w h <<< "$context_menu"
    presets_menu="$(mapped | awk -F'\t' -v id="$id" -v right=$((x + w)) -v top="$y" -v bottom=$((y + h)) '
        $1 != id && $2 >= right - 8 && $2 <= right + 8 && $3 >= top && $3 < bottom { print $1, $2, $3, $4, $5; exit }')"
    [ -n "$presets_menu" ]
}
menus_closed() { ! mapped | cut -f 1 | grep -qx -e "${context_menu%% *}" -e "${presets_menu%% *}"; }
ardour_gone() { ! alive "$ardour_pid"; }
saved() { [ "$(stat -c %Y.%y "$session_file" 2>/dev/null)" != "$saved_before" ] && grep -q '</Session>' "$session_file"; }
quit_dialog() { window_named '^Unsaved Session$' | grep -q .; }

# Clicks a point of the main window (x, y inside it) with the given button.
click_main() { xdotool mousemove --window "$main_window" "$1" "$2" click "$3"; }
focus_main() { xdotool windowfocus --sync "$main_window"; }

# Opens Window > Scripting (or closes it again: the item toggles the window). Places within the main window.
toggle_scripting() {
    click_main 298 11 1
    sleep 0.7
    click_main 321 423 1
}

# The processor's context menu, its Presets submenu open with its first row ("New Preset...") selected; sets
# presets_height to the submenu's height.
open_presets() {
    click_main "$processor_x" "$processor_y" 3
    wait_for "the processor's context menu" find_context_menu || return 1
    # The pointer out of the way: the row under it would follow it, and a tooltip would come up over the strip.
    xdotool mousemove 1500 950
    sleep 0.3
    # The first row is Presets; Right opens its submenu at its first row.
    xdotool key Home
    sleep 0.2
    xdotool key Right
    wait_for "the Presets submenu" find_presets_menu || return 1
    presets_height="$(cut -d ' ' -f 5 <<< "$presets_menu")"
    log "context menu $context_menu, Presets submenu $presets_menu"
    sleep 0.3
}
# Moves down so many rows in the open menu.
down() { local _; for _ in $(seq 1 "$1"); do xdotool key Down; sleep 0.1; done; sleep 0.3; }
choose() {  # the selected row of the open menu, pictured first
    shot "$1"
    xdotool key Return
    wait_for "the menus to close" menus_closed
}

# One run: sets verdict to passed, FAILED or "HARNESS FAILURE" and verdict_detail to what to print.
one_run() {
    local n="$1"
    run_dir="$logs/run-$(printf %02d "$n")"
    run_log="$run_dir/steps.log"
    mkdir -p "$run_dir"
    shot_count=0
    verdict="HARNESS FAILURE" verdict_detail=""
    if ! gui_steps "$n"; then
        log "harness failure: $fail_reason"
        shot failure
        verdict_detail="$fail_reason (pictures in $run_dir)"
        stop_run
    else
        stop_run
        judge
    fi
    rm -rf "$scratch"
}

gui_steps() {
    local n="$1"
    scratch="$test_sandbox/run-$(printf %02d "$n")"
    rm -rf "$scratch"
    mkdir -p "$scratch"
    cp -a "$template/home" "$scratch/home"
    cp -a "$template/session" "$scratch/session"
    run_home="$scratch/home"
    session_file="$scratch/session/tharnly.ardour"
    marks="$run_dir/set-values.tsv"
    export HOME="$run_home" XDG_CONFIG_HOME="$run_home/.config" XDG_DATA_HOME="$run_home/.local/share"
    export XDG_CACHE_HOME="$run_home/.cache"

    # A display of its own for each run: Xvfb picks a free one and names it once it takes connections.
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    ardour_pid=""
    wait_for "X server" display_up || return 1
    export DISPLAY=":$(head -n 1 "$scratch/display")"

    log "1: Ardour opens the session"
    THARNLY_ARDOUR_MARKS="$marks" ardour "$session_file" > "$run_dir/ardour.out" 2> "$run_dir/ardour.err" < /dev/null &
    ardour_pid=$!
    wait_for "main window" find_main || return 1
    wait_for "Tharnly loaded in Ardour" plugin_loaded || return 1
    # Let Ardour finish starting (its idle handlers after the session loads, windows it shows for a moment) before
    # the first click.
    sleep 2
    if ! main_alone; then
        log "windows besides the main one:"
        mapped | awk -F'\t' '{ print "    " $1 " " $4 "x" $5 "+" $2 "+" $3 " " $6 }' >> "$run_log"
        wait_for "the main window alone on the screen" main_alone || return 1
    fi
    shot session-open

    log "2: Window > Scripting, set-values.lua"
    toggle_scripting
    wait_for "scripting window" find_lua || return 1
    # The end of the buffer's last line (below its few lines of comment), then a line of its own.
    xdotool mousemove --window "$lua_window" 600 150 click 1
    sleep 0.3
    xdotool key Return
    xdotool type --delay 10 "assert (loadfile (\"$lua_scripts/set-values.lua\")) (\"$lua_scripts/\")"
    sleep 0.3
    shot script-typed
    xdotool mousemove --window "$lua_window" 18 347 click 1
    wait_for "set-values.lua to finish (see the window's output)" set_values_done || return 1
    shot script-ran
    toggle_scripting
    wait_for "the scripting window to close" no_lua || return 1
    sleep 1

    if [ "$scenario" = window-pick ]; then
        window_pick_steps "$n"
        return
    fi

    log "3: the Mixer, Presets > $program_name"
    focus_main
    xdotool key alt+m
    sleep 1
    shot mixer
    open_presets || return 1
    local first_height="$presets_height"
    # New Preset..., Reset Plugin, then the programs (separators are skipped).
    down $((2 + position))
    choose presets-program || return 1
    sleep 1
    shot program-picked

    log "4: Presets > Reset Plugin"
    open_presets || return 1
    if [ "$presets_height" -le "$first_height" ]; then
        fail_reason="the Presets menu has no \"Delete the current preset\" row (${presets_height} px high, ${first_height} px before the pick): no preset is loaded"
        return 1
    fi
    # New Preset..., Delete the current preset, Reset Plugin.
    down 2
    choose presets-reset || return 1
    sleep 1
    shot reset

    log "5: Tharnly's window, Ctrl+S, Ctrl+Q"
    open_plugin_window || return 1
    save_and_quit "$n"
}

open_plugin_window() {  # from the Mixer
    xdotool mousemove --window "$main_window" "$processor_x" "$processor_y" click --repeat 2 --delay 80 1
    wait_for "Tharnly's window" find_plugin_window || return 1
    sleep 2
    shot window-open
}

# The user's pick in Tharnly's window, then the save and the quit.
window_pick_steps() {
    local n="$1"
    log "3: the Mixer, Tharnly's window"
    focus_main
    xdotool key alt+m
    sleep 1
    shot mixer
    open_plugin_window || return 1
    wait_for "Tharnly's view in Ardour's window" find_plugin_view || return 1
    log "Tharnly's view $plugin_view"
    # The centres of the briefing's skip button and of the next-program arrow, in the view at scale 1.
    xdotool mousemove --window "$plugin_view" 245 494 click 1
    wait_for "the briefing to take the click" briefing_seen || return 1
    sleep 1
    shot briefing-skipped
    log "4: the next-program arrow"
    xdotool mousemove --window "$plugin_view" 862 48 click 1
    sleep 2
    shot program-picked
    log "5: Ctrl+S, Ctrl+Q"
    save_and_quit "$n"
}

save_and_quit() {
    local n="$1"
    saved_before="$(stat -c %Y.%y "$session_file")"
    focus_main
    xdotool key ctrl+s
    wait_for "the session saved" saved || return 1
    shot saved
    cp "$session_file" "$run_dir/saved.ardour"
    focus_main
    xdotool key ctrl+q
    if wait_for "Ardour to quit" eval 'ardour_gone || quit_dialog' && quit_dialog; then
        # Asked after a save when something changed since: the saved session is the one to judge.
        log "Ardour asked about saving: Just quit"
        shot quit-dialog
        xdotool mousemove --window "$(window_named '^Unsaved Session$')" 161 127 click 1
        notes+=("run $n: Ardour found the session changed after Ctrl+S and asked at Ctrl+Q; answered \"Just quit\"")
        wait_for "Ardour to quit" ardour_gone
    fi
    if ! ardour_gone; then
        # The save is done: Ardour 7.3 sometimes hangs in its own teardown.
        notes+=("run $n: Ardour did not quit within ${step_seconds} s after the save; stopped")
    else
        local status=0
        wait "$ardour_pid" 2>/dev/null || status=$?
        log "Ardour exited with status $status"
    fi
    return 0
}

# Reads the saved session's values in a fresh headless Ardour and compares them with what the scenario leaves.
judge() {
    if [ "$scenario" = window-pick ]; then
        judge_window_pick
        return
    fi
    local label
    label="$(sed -n 's/.*last-preset-label="\([^"]*\)".*/\1/p' "$run_dir/saved.ardour" | head -n 1)"
    if [ "$label" != "$program_name" ]; then
        verdict_detail="the saved session's last preset is \"$label\", not \"$program_name\": the pick never reached Ardour"
        return
    fi
    run_ardour "$run_dir/reload" reload-snapshot.lua DISPLAY=none THARNLY_ARDOUR_SESSION="$(dirname "$session_file")" \
        THARNLY_ARDOUR_PROGRAM=saved THARNLY_ARDOUR_SNAPSHOT=tharnly
    if ! grep -q '^loaded$' "$run_dir/reload.out" || ! grep -qP '^value\tsaved\t' "$run_dir/reload.out"; then
        verdict_detail="a fresh Ardour could not load the saved session (ended: $ended; see $run_dir/reload.out, .err)"
        return
    fi
    # Each value that is not at its default: name, saved value, default, the program's value.
    awk -F'\t' -v tolerance="$tolerance" '
        FILENAME == ARGV[1] { program[$1] = $2; next }
        FILENAME == ARGV[2] { if ($1 == "value" && $2 == "saved") seen[$3] = $4; next }
        {
            difference = ($1 in seen) ? seen[$1] - $2 : 1
            if (difference > tolerance || difference < -tolerance)
                printf "%s\t%s\t%s\t%s\n", $1, ($1 in seen) ? seen[$1] : "(not shown)", $2, program[$1]
        }' "$logs/program.tsv" "$run_dir/reload.out" "$logs/defaults.tsv" > "$run_dir/not-default.tsv"
    local count
    count="$(wc -l < "$run_dir/not-default.tsv")"
    if [ "$count" -eq 0 ]; then
        verdict=passed
        verdict_detail="every value at its default"
    else
        verdict=FAILED
        local as_program
        as_program="$(awk -F'\t' -v tolerance="$tolerance" '$2 - $4 <= tolerance && $4 - $2 <= tolerance' \
                      "$run_dir/not-default.tsv" | wc -l)"
        verdict_detail="$count values not at their default, $as_program of them at \"$program_name\"'s: $(
            cut -f 1 "$run_dir/not-default.tsv" | paste -sd , - | sed 's/,/, /g') (values in $run_dir/not-default.tsv)"
    fi
}

# Ardour's Filter Cutoff, which no program writes, must be kept; every other value must be the program's.
kept_label="Filter Cutoff"
judge_window_pick() {
    run_ardour "$run_dir/reload" reload-snapshot.lua DISPLAY=none THARNLY_ARDOUR_SESSION="$(dirname "$session_file")" \
        THARNLY_ARDOUR_PROGRAM=saved THARNLY_ARDOUR_SNAPSHOT=tharnly
    if ! grep -q '^loaded$' "$run_dir/reload.out" || ! grep -qP '^value\tsaved\t' "$run_dir/reload.out"; then
        verdict_detail="a fresh Ardour could not load the saved session (ended: $ended; see $run_dir/reload.out, .err)"
        return
    fi
    local set_value
    set_value="$(awk -F'\t' -v label="$kept_label" '$1 == "set" && $2 == label { print $3 }' "$marks")"
    # The program the saved values match best, but for the kept value: "program differences name", then each
    # value that differs from it ("label saved program's") into the run's not-program.tsv.
    local best
    best="$(awk -F'\t' -v kept="$kept_label" -v tolerance="$tolerance" '
        FILENAME == ARGV[1] { if ($1 == "value" && $2 == "saved") seen[$3] = $4; next }
        $1 == "program" { name[$2] = $3; next }
        $1 == "value" && $5 != kept {
            if (! ($5 in seen) || seen[$5] - $4 > tolerance || $4 - seen[$5] > tolerance) misses[$2]++
            else misses[$2] += 0
        }
        END { best = -1; for (p in misses) if (best < 0 || misses[p] < misses[best]) best = p
              print best "\t" misses[best] "\t" name[best] }' "$run_dir/reload.out" "$logs/programs.tsv")"
    local program differences name
    IFS=$'\t' read -r program differences name <<< "$best"
    awk -F'\t' -v kept="$kept_label" -v tolerance="$tolerance" -v program="$program" '
        FILENAME == ARGV[1] { if ($1 == "value" && $2 == "saved") seen[$3] = $4; next }
        $1 == "value" && $2 == program && $5 != kept {
            if (! ($5 in seen) || seen[$5] - $4 > tolerance || $4 - seen[$5] > tolerance)
                printf "%s\t%s\t%s\n", $5, ($5 in seen) ? seen[$5] : "(not shown)", $4
        }' "$run_dir/reload.out" "$logs/programs.tsv" > "$run_dir/not-program.tsv"
    local kept
    kept="$(awk -F'\t' -v label="$kept_label" '$1 == "value" && $2 == "saved" && $3 == label { print $4 }' "$run_dir/reload.out")"
    local kept_ok=false
    awk -v a="$kept" -v b="$set_value" -v t="$tolerance" 'BEGIN { exit !(a != "" && b != "" && a - b <= t && b - a <= t) }' \
        && kept_ok=true
    if [ "$differences" = 0 ] && $kept_ok; then
        verdict=passed
        verdict_detail="\"$name\" whole, and Ardour's $kept_label ($set_value) kept"
    else
        verdict=FAILED
        verdict_detail="closest program \"$name\" ($differences values differ: $(cut -f 1 "$run_dir/not-program.tsv" \
            | paste -sd , - | sed 's/,/, /g')); $kept_label $kept, Ardour set $set_value (values in $run_dir/)"
    fi
}

passed=0 failed=0 harness=0
if [ "$scenario" = window-pick ]; then
    echo "Ardour's window: $runs runs of values set, Tharnly's window opened, the next program picked there, save, reload"
else
    echo "Ardour's window: $runs runs of values set, \"$program_name\" picked, Reset Plugin, the window opened, save, reload"
fi
for n in $(seq 1 "$runs"); do
    one_run "$n"
    case "$verdict" in
        passed) passed=$((passed + 1)) ;;
        FAILED) failed=$((failed + 1)) ;;
        *) harness=$((harness + 1)) ;;
    esac
    echo "run $n: $verdict, $verdict_detail"
done

for note in "${notes[@]}"; do
    echo "Note: $note"
done
echo "$passed passed, $failed failed, $harness harness failures"
[ "$failed" -gt 0 ] && exit 1
[ "$harness" -gt 0 ] && exit 2
exit 0
