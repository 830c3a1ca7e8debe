#!/usr/bin/env bash
# A real host, headless: Debian's Ardour 7.3 picks each factory program exactly as its preset menu does, saves
# a snapshot of the session after each pick, and loads each snapshot again in a fresh Ardour. Every pick must
# return (a pick that does not is Ardour hung inside the plug-in's program change) and every reloaded snapshot
# must hold its program's values, as the test host reads them (`tharnly_host programs`), and so must Ardour's own
# values a second after the pick: headless Ardour 7.3 offers the plug-in no run loop, so they reach Ardour's copy of
# the values as the plug-in's output values at its next cycles. Then one more case: values set through Ardour and
# never read, a pick, a read a second later, a save and a reload; Ardour writes a value it set back into the
# plug-in when it reads it, so both the read and the reload must show the program whole.
#   scripts/ardour.sh                        the bundle from the build folder
#   THARNLY_BUNDLE=path scripts/ardour.sh    another bundle (the test host is still the build folder's)
#   THARNLY_ARDOUR_STEP_SECONDS=60           how long one step may take before Ardour is killed (30 by default)
# Ends with a line 'N passed, N failed' counting the programs and that case; the logs are kept in build/ardour/ (or
# the build folder's ardour/).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$top/scripts/ardour/common.sh"
step_seconds="${THARNLY_ARDOUR_STEP_SECONDS:-30}"
# A value read back must be the program's to float rounding; the printed values have nine decimals.
tolerance=0.00001

bash "$top/scripts/packages.sh" ardour
configure_and_build
bundle="$(cd "${THARNLY_BUNDLE:-$build_dir/Tharnly_artefacts/Release/VST3/Tharnly.vst3}" && pwd)"

logs="$build_dir/ardour"
rm -rf "$logs"
mkdir -p "$logs"
"$build_dir/host/tharnly_host" programs --bundle "$bundle" > "$logs/programs.tsv"

start_test_sandbox --no-display
session="$test_sandbox/session"

scan_bundle "$bundle"
if [ -z "$uid" ]; then
    echo "Ardour's scanner found no plug-in in $bundle"
    echo "0 passed, 1 failed"
    exit 1
fi

# Program 0 is what a fresh instance already holds, and picking it again changes nothing: the picks start at
# program 1 so that each one is a real change, and end with program 0.
awk -F'\t' '$1 == "program" { print $2 "\t" $3 }' "$logs/programs.tsv" > "$logs/picks.tsv"
{ tail -n +2 "$logs/picks.tsv"; head -n 1 "$logs/picks.tsv"; } > "$logs/pick-order.tsv"

# What Ardour was doing when a run stopped early, from its last marker.
describe_stop() {
    local log="$1" how="stopped ($ended)" kind="${last_marker%%$'\t'*}" index
    [ "$ended" = killed ] && how="hung"
    index="$(cut -f 2 <<< "$last_marker")"
    case "$kind" in
        "") echo "Ardour $how before its first marker: Ardour's own start-up, not the plug-in" ;;
        started) echo "Ardour $how creating or loading the session" ;;
        session) echo "Ardour $how inserting the plug-in" ;;
        picking) echo "Ardour $how inside the plug-in's program change: $(program_name "$index")" ;;
        *) echo "Ardour $how after: ${last_marker//$'\t'/ }" ;;
    esac
    [ "$ended" = killed ] && echo "    (nothing new for ${step_seconds} s: killed)"
    grep -E '^Error' "$log.out" | head -n 3 | sed 's/^/    /' || true
}

program_name() {
    awk -F'\t' -v index_="$1" '$1 == index_ { print $2 }' "$logs/picks.tsv"
}

# The parameters of one program whose value differs: in Ardour's markers (matched by name) from the test host's.
# Prints "<count> <first few names>"; a parameter Ardour does not show counts as differing.
differing() {
    local ardour_log="$1" index="$2"
    awk -F'\t' -v index_="$index" -v tolerance="$tolerance" '
        FNR == NR { if ($1 == "value" && $2 == index_) seen[$3] = $4; next }
        $1 == "value" && $2 == index_ {
            difference = ($5 in seen) ? seen[$5] - $4 : 1
            if (difference > tolerance || difference < -tolerance) {
                count++
                if (count <= 3) names = names (names == "" ? "" : ", ") $5
            }
        }
        END { print count + 0, names }' "$ardour_log.out" "$logs/programs.tsv"
}

# Loads a snapshot in a fresh Ardour and judges one pick: Ardour's values a second after it (in the picking run's
# log) and the reloaded snapshot's must both hold the program. Counts it as passed or failed.
#   judge_pick WHAT INDEX PICK_LOG SESSION SNAPSHOT RELOAD_LOG
judge_pick() {
    local what="$1" index="$2" pick_log="$3" session_folder="$4" snapshot="$5" reload_log="$6"
    local live_count live_names reload_count reload_names
    read -r live_count live_names <<< "$(differing "$pick_log" "$index")"
    run_ardour "$reload_log" reload-snapshot.lua THARNLY_ARDOUR_SESSION="$session_folder" THARNLY_ARDOUR_PROGRAM="$index" \
        THARNLY_ARDOUR_SNAPSHOT="$snapshot"
    if ! grep -qP "^loaded$" "$reload_log.out" || ! grep -qP "^value\t$index\t" "$reload_log.out"; then
        failed=$((failed + 1))
        echo "$what: FAILED, its snapshot did not load: $(describe_stop "$reload_log")"
        return
    fi
    read -r reload_count reload_names <<< "$(differing "$reload_log" "$index")"
    if [ "$live_count" -ne 0 ] || [ "$reload_count" -ne 0 ]; then
        failed=$((failed + 1))
        echo "$what: FAILED, Ardour's values a second after the pick differ from the program in $live_count" \
             "($live_names...), the reloaded snapshot in $reload_count ($reload_names...)"
    else
        passed=$((passed + 1))
        echo "$what: pick returned; Ardour's values a second later and its reloaded snapshot hold the program"
    fi
}

echo "Ardour picks every program (each step may take ${step_seconds} s)"
run_ardour "$logs/picks" pick-programs.lua THARNLY_ARDOUR_SESSION="$session" THARNLY_ARDOUR_UID="$uid" \
    THARNLY_ARDOUR_PICKS="$logs/pick-order.tsv"
pick_stop=""
$finished || pick_stop="$(describe_stop "$logs/picks")"

passed=0
failed=0
while IFS=$'\t' read -r index name; do
    if ! grep -qP "^picked\t$index\t" "$logs/picks.out"; then
        failed=$((failed + 1))
        if grep -qP "^unlisted\t$index$" "$logs/picks.out"; then
            echo "program $index \"$name\": FAILED, Ardour lists no preset of that name"
        elif grep -qP "^picking\t$index$" "$logs/picks.out"; then
            echo "program $index \"$name\": FAILED, $pick_stop"
        else
            echo "program $index \"$name\": FAILED, never picked (Ardour had stopped before)"
        fi
        continue
    fi

    if ! grep -qP "^saved\t$index$" "$logs/picks.out"; then
        failed=$((failed + 1))
        echo "program $index \"$name\": FAILED, picked but its snapshot was never saved; $pick_stop"
        continue
    fi

    judge_pick "program $index \"$name\"" "$index" "$logs/picks" "$session" "program-$index" "$logs/reload-$index"
done < "$logs/pick-order.tsv"

# Ardour keeps its own copy of every value and writes a value it set back into the plug-in when it next reads it:
# values set through Ardour and never read, then a pick, then a read. Ardour's values must show the program when
# it reads them, and its reloaded snapshot must hold the program whole.
own_copy_name="Destroyed Loop"
own_copy_index="$(awk -F'\t' -v name="$own_copy_name" '$2 == name { print $1; exit }' "$logs/picks.tsv")"
own_copy="values set through Ardour and never read, then \"$own_copy_name\" picked"
if [ -z "$own_copy_index" ]; then
    failed=$((failed + 1))
    echo "$own_copy: FAILED, the plug-in has no program of that name"
else
    run_ardour "$logs/own-copy" own-copy.lua THARNLY_ARDOUR_SESSION="$test_sandbox/own-copy" THARNLY_ARDOUR_UID="$uid" \
        THARNLY_ARDOUR_PROGRAM="$own_copy_index" THARNLY_ARDOUR_PROGRAM_NAME="$own_copy_name"
    if ! grep -qP "^saved\t$own_copy_index$" "$logs/own-copy.out"; then
        failed=$((failed + 1))
        echo "$own_copy: FAILED, $(describe_stop "$logs/own-copy")"
    else
        judge_pick "$own_copy" "$own_copy_index" "$logs/own-copy" "$test_sandbox/own-copy" own-copy "$logs/own-copy-reload"
    fi
fi

for note in "${notes[@]}"; do
    echo "Note: $note"
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
