"""Tharnly's state in a saved Qtractor session, for scripts/qtractor.sh and scripts/qtractor-program.sh.

The state is the plug-in's <config key="state">: base64 of Qt's qCompress (a 4-byte big-endian length, then zlib)
of the VST3 component state as the plug-in wrote it.
  state.py check SESSION                  the state's parameter count, program and the session's rate
  state.py compare ORIGINAL SAVED         every value and the program equal? (exit 1 when not)
  state.py variant SESSION OUT            the seven choice parameters moved off their defaults
  state.py preset SESSION                 the state's program, and the <param> values Qtractor saved of its own
  state.py midi-session SESSION OUT PROGRAM FORM_POS
                                          the session's track as a MIDI track holding the same plug-in, with the
                                          track's bank 0 and PROGRAM (sent when the transport starts)
"""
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

# The MIDI track of midi_session: the layout Qtractor saves one in. Its plug-in chain plays into the audio
# Master bus (audio-output-bus 0 is "a bus of the engine", named here, not one of the track's own).
MIDI_TRACK = """  <track name="%(name)s" type="midi">
   <properties>
    <input-bus>Master</input-bus>
    <output-bus>Master</output-bus>
    <midi-omni>0</midi-omni>
    <midi-channel>0</midi-channel>
    <midi-bank-sel-method>0</midi-bank-sel-method>
    <midi-bank>0</midi-bank>
    <midi-program>%(program)d</midi-program>
    <midi-drums>0</midi-drums>
   </properties>
%(state_and_view)s   <controllers/>
   <clips/>
   <plugins>
%(plugin)s    <audio-output-bus>0</audio-output-bus>
    <audio-output-bus-name>Master</audio-output-bus-name>
    <audio-output-auto-connect>1</audio-output-auto-connect>
   </plugins>
  </track>
"""

def midi_session(src, dst, program, form_pos):
    text = open(src, encoding="utf-8").read()
    tracks = list(re.finditer(r'  <track name="([^"]*)" type="audio">\n.*?\n  </track>\n', text, re.S))
    holding = [t for t in tracks if "Tharnly" in t.group(0)]
    if len(holding) != 1:
        raise Bad("expected one audio track holding Tharnly, found %d" % len(holding))
    t = holding[0]
    plugin = re.search(r'    <plugin type="VST3">\n.*?\n    </plugin>\n', t.group(0), re.S)
    state_and_view = re.search(r'   <state>\n.*?\n   </view>\n', t.group(0), re.S)
    if not plugin or not state_and_view:
        raise Bad("the track has no VST3 plug-in element or no state and view")
    plugin_text, n = re.subn(r'<form-pos>[^<]*</form-pos>', '<form-pos>%s</form-pos>' % form_pos, plugin.group(0))
    if n != 1:
        raise Bad("the plug-in has %d form positions" % n)
    track = MIDI_TRACK % {"name": t.group(1), "program": program, "state_and_view": state_and_view.group(0),
                          "plugin": plugin_text}
    open(dst, "w", encoding="utf-8").write(text[:t.start()] + track + text[t.end():])
    a, b = read(src), read(dst)
    root = ET.parse(dst).getroot()
    if a["values"] != b["values"] or a["preset"] != b["preset"] or root.find(".//track").get("type") != "midi":
        raise Bad("the MIDI session does not hold the original's state on a MIDI track")
    print("MIDI track holding the state of program %s, its own program %d" % (b["preset"], program))

try:
    cmd = sys.argv[1]
    if cmd == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    elif cmd == "variant":
        variant(sys.argv[2], sys.argv[3])
    elif cmd == "check":
        r = read(sys.argv[2])
        print("state: %d params, currentPreset %s, session rate %s" % (len(r["values"]), r["preset"], r["rate"]))
    elif cmd == "preset":
        r = read(sys.argv[2])
        print("currentPreset %s; qtractor params %s" % (r["preset"], r["host"] or "{}"))
    elif cmd == "midi-session":
        midi_session(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5])
    else:
        sys.exit("unknown command " + cmd)
except (Bad, ET.ParseError, ValueError, zlib.error, struct.error, OSError) as e:
    print("cannot read the state: %s: %s" % (type(e).__name__, e))
    sys.exit(3)
