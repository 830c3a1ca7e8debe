"""Tharnly's state in a saved Qtractor session, for scripts/qtractor.sh.

The state is the plug-in's <config key="state">: base64 of Qt's qCompress (a 4-byte big-endian length, then zlib)
of the VST3 component state as the plug-in wrote it.
  state.py check SESSION                  the state's parameter count, program and the session's rate
  state.py compare ORIGINAL SAVED         every value and the program equal? (exit 1 when not)
  state.py variant SESSION OUT            the seven choice parameters moved off their defaults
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
