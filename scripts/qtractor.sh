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

usage() { sed -n '2,/^set -uo/p' "${BASH_SOURCE[0]}" | sed '$d' | sed 's/^# \{0,1\}//'; exit 2; }

choices=0
logs="$build_dir/qtractor"
positional=()
while [ $# -gt 0 ]; do
    case "$1" in
        --choices) choices=1 ;;
        --logs) [ $# -ge 2 ] || usage; logs="$2"; shift ;;
        --logs=*) logs="${1#--logs=}" ;;
        -h|--help) usage ;;
        -*) echo "unknown option $1" >&2; usage ;;
        *) positional+=("$1") ;;
    esac
    shift
done
[ ${#positional[@]} -ge 1 ] && [ ${#positional[@]} -le 4 ] || usage
qtractor="${positional[0]}"
runs="${positional[1]:-24}"
rate="${positional[2]:-48000}"
session="${positional[3]:-$top/../shared/hosts/qtractor/full-mix-ghost.qts}"
bundle="${THARNLY_BUNDLE:-$build_dir/Tharnly_artefacts/Release/VST3/Tharnly.vst3}"
step_seconds="${THARNLY_QTRACTOR_STEP_SECONDS:-30}"
settle_seconds="${THARNLY_QTRACTOR_SETTLE_SECONDS:-3}"

[[ "$runs" =~ ^[0-9]+$ ]] && [ "$runs" -ge 1 ] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }
[[ "$rate" =~ ^[0-9]+$ ]] || { echo "RATE must be a number of hertz, not '$rate'" >&2; exit 2; }
[ -x "$qtractor" ] && [ -f "$qtractor" ] || { echo "no Qtractor binary at $qtractor (build it with ../shared/hosts/qtractor/build.sh)" >&2; exit 2; }
qtractor="$(cd "$(dirname "$qtractor")" && pwd)/$(basename "$qtractor")"
[ -f "$session" ] || { echo "no session file at $session" >&2; exit 2; }
session="$(cd "$(dirname "$session")" && pwd)/$(basename "$session")"
[ -f "$bundle/Contents/x86_64-linux/Tharnly.so" ] || { echo "no plug-in bundle at $bundle" >&2; exit 2; }
bundle="$(cd "$bundle" && pwd)"

preload=""
if [ ! -e /dev/snd/seq ]; then
    preload="${THARNLY_QTRACTOR_FAKESEQ:-$(dirname "$qtractor")/../../libfakeseq.so}"
    [ -f "$preload" ] || { echo "no /dev/snd/seq and no $preload to stand in for it (build.sh makes OUT/libfakeseq.so)" >&2; exit 2; }
    preload="$(cd "$(dirname "$preload")" && pwd)/$(basename "$preload")"
fi

# What this script runs, installed when missing (Qtractor's own libraries came with build.sh).
need=()
command -v Xvfb >/dev/null 2>&1 || need+=(xvfb)
command -v xdotool >/dev/null 2>&1 || need+=(xdotool)
command -v xwininfo >/dev/null 2>&1 || need+=(x11-utils)
command -v xwd >/dev/null 2>&1 || need+=(x11-apps)
{ command -v jackd && command -v jack_lsp && command -v jack_wait; } >/dev/null 2>&1 || need+=(jackd2)
command -v python3 >/dev/null 2>&1 || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
    bash "$top/scripts/packages.sh" "${need[@]}" || { echo "could not install ${need[*]}" >&2; exit 2; }
fi

# The state tool: reads Tharnly's state out of a session (a <config key="state"> holding base64 of Qt's qCompress:
# a 4-byte big-endian length, then zlib), compares two sessions, and writes the choices variant.
read -r -d '' state_py <<'PY'
import base64, re, struct, sys, zlib
import xml.etree.ElementTree as ET

CHOICES = {  # id: (default index, item count, the index the variant sets)
    "sliderQualityMode": (1, 3, 2), "stutterDivision": (4, 13, 7), "noiseType": (1, 5, 3),
    "gateDelayMode": (1, 4, 2), "gateDelayDivision": (4, 13, 6), "gateDelayDivisionR": (4, 13, 1),
    "filterPosition": (1, 5, 3),
}

class Bad(Exception):
    pass

def plugin_element(root):
    found = [p for p in root.iter("plugin") if "Tharnly" in (p.findtext("filename") or "")]
    if len(found) != 1:
        raise Bad("the session holds %d Tharnly plug-ins, not one" % len(found))
    return found[0]

def state_text(plugin):
    for c in plugin.iter("config"):
        if c.get("key") == "state":
            return c.text or ""
    raise Bad("the plug-in has no <config key=\"state\">")

def unpack(b64):
    raw = base64.b64decode("".join(b64.split()), validate=True)
    if len(raw) < 5:
        raise Bad("the state is %d bytes" % len(raw))
    (declared,) = struct.unpack(">I", raw[:4])
    comp = zlib.decompress(raw[4:])
    if len(comp) != declared:
        raise Bad("the state inflates to %d bytes, its header says %d" % (len(comp), declared))
    if comp[:4] != b"VC2!":
        raise Bad("the component state does not start with VC2! (%r)" % comp[:8])
    (n,) = struct.unpack("<I", comp[4:8])
    if 8 + n > len(comp):
        raise Bad("the XML block says %d bytes, the state has %d" % (n, len(comp) - 8))
    return comp, comp[8:8 + n].rstrip(b"\0").decode("utf-8")

def read(path):
    root = ET.parse(path).getroot()
    plugin = plugin_element(root)
    comp, xml = unpack(state_text(plugin))
    params = ET.fromstring(xml)
    if params.tag != "PARAMETERS":
        raise Bad("the state's XML root is %s" % params.tag)
    values = {}
    for p in params.iter("PARAM"):
        values[p.get("id")] = p.get("value")
    host = {p.get("name"): p.text for p in plugin.iter("param")}
    mute = root.findtext(".//track/state/mute")
    return {"preset": params.get("currentPreset"), "values": values, "host": host, "mute": mute,
            "rate": root.findtext("properties/sample-rate"), "bytes": len(comp)}

def same(a, b):
    if a == b:
        return True
    try:
        x, y = float(a), float(b)
    except (TypeError, ValueError):
        return False
    return abs(x - y) <= 1e-6 * max(1.0, abs(x), abs(y))

def compare(orig_path, saved_path):
    o, s = read(orig_path), read(saved_path)
    diffs = []
    if o["preset"] != s["preset"]:
        diffs.append("currentPreset: %s -> %s" % (o["preset"], s["preset"]))
    for k in sorted(set(o["values"]) | set(s["values"])):
        a, b = o["values"].get(k), s["values"].get(k)
        if not same(a, b):
            diffs.append("%s: %s -> %s" % (k, a if a is not None else "(absent)", b if b is not None else "(absent)"))
    print("state: %d params, currentPreset %s, %d bytes (original %d params, currentPreset %s, %d bytes)"
          % (len(s["values"]), s["preset"], s["bytes"], len(o["values"]), o["preset"], o["bytes"]))
    print("qtractor params: original %s, saved %s; saved session rate %s, track mute %s"
          % (o["host"] or "{}", s["host"] or "{}", s["rate"], s["mute"]))
    for d in diffs:
        print("differs " + d)
    return 1 if diffs else 0

def variant(src, dst):
    text = open(src, encoding="utf-8").read()
    m = list(re.finditer(r'(<config key="state">)(.*?)(</config>)', text, re.S))
    root = ET.fromstring(text)
    plugin_element(root)
    if len(m) != 1:
        raise Bad("expected one state config, found %d" % len(m))
    comp, xml = unpack(m[0].group(2))
    n = struct.unpack("<I", comp[4:8])[0]
    for pid, (default, count, new) in CHOICES.items():
        pat = r'(<PARAM id="%s" value=")([^"]*)(")' % pid
        if not re.search(pat, xml):
            raise Bad("the state has no PARAM %s" % pid)
        assert 0 <= new < count and new != default
        xml = re.sub(pat, lambda mm: mm.group(1) + "%d.0" % new + mm.group(3), xml)
    body = xml.encode("utf-8")
    comp2 = comp[:4] + struct.pack("<I", len(body)) + body + comp[8 + n:]
    cdata = (struct.pack(">I", len(comp2)) + zlib.compress(comp2, 9))
    b64 = base64.b64encode(cdata).decode("ascii")
    # Qtractor's own layout: a newline and seven spaces before each 72-character line.
    lines = "".join("\n       " + b64[i:i + 72] for i in range(0, len(b64), 72))
    out = text[:m[0].start(2)] + lines + text[m[0].end(2):]
    open(dst, "w", encoding="utf-8").write(out)
    check = read(dst)
    for pid, (_, _, new) in CHOICES.items():
        assert float(check["values"][pid]) == new, pid
    print("variant: " + ", ".join("%s %d -> %d" % (k, v[0], v[2]) for k, v in CHOICES.items()))

try:
    cmd = sys.argv[1]
    if cmd == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    elif cmd == "variant":
        variant(sys.argv[2], sys.argv[3])
    elif cmd == "check":
        r = read(sys.argv[2])
        print("state: %d params, currentPreset %s, session rate %s" % (len(r["values"]), r["preset"], r["rate"]))
    else:
        sys.exit("unknown command " + cmd)
except (Bad, ET.ParseError, ValueError, zlib.error, struct.error, OSError) as e:
    print("cannot read the state: %s: %s" % (type(e).__name__, e))
    sys.exit(3)
PY
state_tool() { python3 -c "$state_py" "$@"; }

# The logs folder is emptied first: only when it is empty or one this script made.
if [ -d "$logs" ] && [ -n "$(ls -A "$logs")" ] && [ ! -f "$logs/setup.txt" ]; then
    echo "$logs is not empty and holds no earlier run of this script: not emptying it" >&2; exit 2
fi
rm -rf "$logs"
mkdir -p "$logs" || exit 2
logs="$(cd "$logs" && pwd)"
original="$session"
if [ "$choices" = 1 ]; then
    original="$logs/choices-variant.qts"
    state_tool variant "$session" "$original" || { echo "could not make the choices variant of $session" >&2; exit 2; }
else
    state_tool check "$original" || { echo "$original holds no readable Tharnly state" >&2; exit 2; }
fi
session_rate="$(sed -n 's:.*<sample-rate>\([0-9]*\)</sample-rate>.*:\1:p' "$original" | head -n 1)"
session_name="$(sed -n 's:.*<session [^>]*name="\([^"]*\)".*:\1:p' "$original" | head -n 1)"
version_home="$(mktemp -d /tmp/tharnly-qtractor-version.XXXXXX)"
chmod 700 "$version_home"
qtractor_version="$(cd "$version_home" && HOME="$version_home" XDG_RUNTIME_DIR="$version_home" QT_QPA_PLATFORM=offscreen \
                    timeout 20 "$qtractor" --version 2>&1 | grep '^Qtractor ' | head -n 1)"
rm -rf "$version_home"
{
    echo "qtractor: $qtractor (${qtractor_version:-its version unknown})"
    echo "bundle: $bundle (Tharnly.so of $(stat -c '%y' "$bundle/Contents/x86_64-linux/Tharnly.so" | cut -c1-19)," \
         "sha256 $(sha256sum "$bundle/Contents/x86_64-linux/Tharnly.so" | cut -c1-12); checkout at $(git -C "$top" log -1 --format=%h 2>/dev/null))"
    echo "session: $session$([ "$choices" = 1 ] && echo " (choices variant $original)")"
    echo "runs: $runs, JACK dummy at $rate Hz (session at $session_rate Hz), settle ${settle_seconds}s, step limit ${step_seconds}s"
} | tee "$logs/setup.txt"

# --- one run's processes, stopped by their own ids ------------------------------------------------------------
q_pid="" jack_pid="" xvfb_pid="" scratch=""
alive() {  # the process exists and is not a zombie
    [ -n "$1" ] && [ -r "/proc/$1/stat" ] && [ "$(sed 's/^.*) \(.\).*/\1/' "/proc/$1/stat" 2>/dev/null)" != Z ]
}
stopped=""
stop_pid() {  # pid seconds: TERM, then KILL after that long; sets stopped to exited, killed or gone
    local pid="$1" limit="$2" _
    stopped=gone
    [ -n "$pid" ] || return 0
    alive "$pid" || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 $((limit * 10))); do
        alive "$pid" || { wait "$pid" 2>/dev/null; stopped=exited; return 0; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    stopped=killed
}
stop_run() {
    stop_pid "$q_pid" 5
    stop_pid "$jack_pid" 5
    stop_pid "$xvfb_pid" 5
    q_pid="" jack_pid="" xvfb_pid=""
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

# Waits until the command succeeds or $step_seconds pass, failing early when Qtractor has exited. Polls every
# $poll seconds (0.2 unless set for the call).
wait_for() {
    local what="$1" deadline=$((SECONDS + step_seconds))
    shift
    while true; do
        "$@" && return 0
        if [ -n "$q_pid" ] && ! alive "$q_pid"; then
            wait "$q_pid" 2>/dev/null
            fail_reason="Qtractor exited (status $?) while waiting for $what"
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
file_saved() {  # the save target exists, differs from what was opened, and has stopped growing
    local target="$1" size1 size2
    [ -f "$target" ] || return 1
    if [ "$target" = "$scratch/session.qts" ]; then
        cmp -s "$target" "$scratch/opened.qts" && return 1
    fi
    size1="$(stat -c %s "$target")"; sleep 0.3; size2="$(stat -c %s "$target")"
    [ "$size1" = "$size2" ] && grep -q '</session>' "$target"
}
any_window() { [ -n "$(window_named ' — Qtractor$')" ]; }
rate_dialog=""
find_rate_dialog() { rate_dialog="$(window_named '^Error — Qtractor$')"; [ -n "$rate_dialog" ]; }
save_dialog=""
find_save_dialog() { save_dialog="$(window_named '^Save Session — Qtractor$')"; [ -n "$save_dialog" ]; }
key_to_main() {  # gives the main window the focus and selects track 1, then sends the keys
    xdotool windowfocus --sync "$main_window" 2>/dev/null || return 1
    xdotool mousemove --window "$main_window" 70 150 click 1 2>/dev/null || return 1
    sleep 0.3
    local k
    for k in "$@"; do xdotool key "$k" 2>/dev/null || return 1; sleep 0.3; done
}

# One reopen. Sets run_result to kept, lost or harness, and fail_reason.
one_run() {
    local n="$1"
    run_dir="$logs/run-$(printf %02d "$n")"
    mkdir -p "$run_dir"
    run_log="$run_dir/steps.log"
    run_start="$(now)"
    run_result="harness"
    fail_reason=""
    scratch="$(mktemp -d /tmp/tharnly-qtractor.XXXXXX)"
    chmod 700 "$scratch"

    # A fresh HOME with the bundle in ~/.vst3 and Qtractor's settings; nothing of the real HOME is seen.
    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share"
    export XDG_CACHE_HOME="$scratch/home/.cache" XDG_RUNTIME_DIR="$scratch/runtime"
    mkdir -p "$HOME/.vst3" "$XDG_CONFIG_HOME/rncbc.org" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    cp -r "$bundle" "$HOME/.vst3/Tharnly.vst3"
    printf '[Plugins]\nOpenEditor=false\n\n[AutoSave]\nEnabled=false\n\n[Display]\nStdoutCapture=false\n' \
        > "$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf"
    cp "$original" "$scratch/session.qts"
    chmod u+w "$scratch/session.qts"
    cp "$scratch/session.qts" "$scratch/opened.qts"

    # A private X server; -displayfd picks a free display.
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" > "$run_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for "Xvfb" display_up || { log "$fail_reason"; return; }
    DISPLAY=":$(head -n 1 "$scratch/display")"
    export DISPLAY
    log "Xvfb on $DISPLAY"

    # A private JACK server (its own name) with the dummy driver.
    export JACK_DEFAULT_SERVER="tharnly-qtractor-$$-$n" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p 256 > "$run_dir/jackd.log" 2>&1 &
    jack_pid=$!
    wait_for "jackd" jack_up || { log "$fail_reason"; return; }
    log "jackd $JACK_DEFAULT_SERVER at $rate Hz"

    (cd "$scratch" && exec env ${preload:+LD_PRELOAD="$preload"} "$qtractor" "$scratch/session.qts") \
        > "$run_dir/qtractor.log" 2>&1 &
    q_pid=$!
    log "qtractor pid $q_pid"
    wait_for "a Qtractor window" any_window \
        || { log "$fail_reason"; shot start-failed; return; }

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

    wait_for "the plug-in to load" plugin_loaded || { log "$fail_reason"; shot load-failed; return; }
    log "plug-in loaded"
    # Each JACK client that comes and goes makes Qtractor put off connecting its buses: look seldom.
    sleep 1
    poll=2 wait_for "Qtractor's buses to connect to JACK's system ports" engine_connected || { log "$fail_reason"; shot engine-failed; return; }
    log "engine connected; running ${settle_seconds}s"
    sleep "$settle_seconds"
    dialog="$(windows | awk -F'\t' '$2 == 1 && $3 ~ / — Qtractor$/ && $3 !~ /^(.*\/)?(session\.qts|'"$session_name"')( \[modified\])? — Qtractor$/ { print $3 }')"
    if [ -n "$dialog" ]; then
        fail_reason="unexpected window: $dialog"; log "$fail_reason"; shot unexpected-window; return
    fi
    alive "$q_pid" || { fail_reason="Qtractor exited before the save"; log "$fail_reason"; return; }

    # Make the session modified (mute and unmute track 1 from the Track menu) and save it (Ctrl+S). One retry.
    local attempt saved=0
    for attempt in 1 2; do
        find_main || { fail_reason="the main window is gone"; break; }
        key_to_main alt+t s m || log "xdotool failed (mute)"
        sleep 0.3
        key_to_main alt+t s m || log "xdotool failed (unmute)"
        key_to_main ctrl+s || log "xdotool failed (save)"
        log "muted, unmuted, Ctrl+S (attempt $attempt)"
        if [ "$save_target" != "$scratch/session.qts" ]; then
            if wait_for "Qtractor's Save As dialog" find_save_dialog; then
                rm -f "$save_target"
                xdotool windowfocus --sync "$save_dialog" 2>/dev/null
                xdotool key ctrl+a 2>/dev/null
                xdotool type --delay 5 "$save_target" 2>/dev/null
                xdotool key Return 2>/dev/null
                log "typed $save_target into the Save As dialog"
            else
                log "$fail_reason"
                continue
            fi
        fi
        if wait_for "the session file to be written" file_saved "$save_target"; then saved=1; break; fi
        log "$fail_reason"
        shot "save-attempt-$attempt"
        alive "$q_pid" || break
    done
    [ "$saved" = 1 ] || { [ -n "$fail_reason" ] || fail_reason="Qtractor did not save"; return; }
    sleep 0.5
    cp "$save_target" "$run_dir/saved.qts"
    log "saved ($(stat -c %s "$save_target") bytes)"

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

lost=0 kept=0 harness=0 total_time=0
for n in $(seq 1 "$runs"); do
    one_run "$n"
    stop_run
    t="$(elapsed "$run_start")"
    total_time="$(awk -v a="$total_time" -v b="$t" 'BEGIN { print a + b }')"
    case "$run_result" in
        kept) kept=$((kept + 1)); echo "run $n: kept (${t}s)" ;;
        lost) lost=$((lost + 1)); echo "run $n: LOST (${t}s)"; grep '^differs ' "$run_dir/result.txt" | sed 's/^differs /    /' ;;
        *) harness=$((harness + 1)); echo "run $n: HARNESS FAILURE: $fail_reason (${t}s)"; echo "harness failure: $fail_reason" >> "$run_dir/result.txt" ;;
    esac
    grep '^note: ' "$run_dir/result.txt" 2>/dev/null | sed 's/^/    /'
done

summary="$lost of $runs reopens changed the state"
details="$kept kept it"
[ "$harness" -gt 0 ] && details="$details, $harness harness failures (no verdict)"
echo "$summary ($details; $(awk -v a="$total_time" -v n="$runs" 'BEGIN { printf "%.1f", a / n }')s a run; logs in $logs)" \
    | tee "$logs/summary.txt"
[ "$lost" -gt 0 ] && exit 1
[ "$harness" -gt 0 ] && exit 2
exit 0
