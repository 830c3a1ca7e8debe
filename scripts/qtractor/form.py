"""Qtractor's parameter form for Tharnly, read and worked through the accessibility bus (AT-SPI), for
scripts/qtractor-program.sh. The form shows Qtractor's own copy of the values: each row's slider, check box or
spin box and its display label follow that copy, never the plug-in directly.
  form.py centre ROLE NAME [form]
                                the screen centre "x y" of the main window's (or the form's) showing ROLE NAME
                                ("list item" Tharnly: the track's plug-in; "check box" Play: the transport's
                                button; in the form, "check box" Edit: opens the plug-in's own window)
  form.py page NAME             shows the form's page NAME
  form.py set-program VALUE     sets the form's Program box, as typing VALUE into it does
  form.py dump                  the form's rows: name, widget, value, display
  form.py show PROGRAMS_TSV     which program the form shows (PROGRAMS_TSV from `tharnly_host programs`):
                                matching programs, the Program row's display, the closest program and how it differs
  form.py latency               the median time Qtractor takes to answer one call on the bus, in milliseconds
  form.py png OUT.png           converts an xwd picture on stdin
  form.py region X Y W H        of an xwd picture on stdin, that rectangle's mean brightness (0..255) and a
                                digest of its pixels
Exits 3 when the form or a widget cannot be read (Qtractor gone, form closed, a widget replaced meanwhile).
Runs under Debian's own python3 (python3-gi, gir1.2-atspi-2.0).
"""
import struct, sys, time, zlib

# A slider holds int(10000 * value): the form's value is the program's to within one step of it.
SLIDER_STEPS = 10000.0
TOLERANCE = 1.5 / SLIDER_STEPS
# Qtractor keeps a stepped parameter's 0..1 value in a whole-number copy (its subject truncates): its spin box
# shows 1 for the last step and 0 for every other, the Program row's label names the first or the last program.
def stepped_copy(value):
    return 1.0 if value >= 1.0 - 1e-6 else 0.0


class Unreadable(Exception):
    pass


def atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def application(Atspi):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == "Qtractor":
            return app
    raise Unreadable("no Qtractor on the accessibility bus")


def children(o):
    return [c for c in (o.get_child_at_index(i) for i in range(o.get_child_count())) if c is not None]


def find(o, test):
    if test(o):
        return o
    for c in children(o):
        found = find(c, test)
        if found is not None:
            return found
    return None


def window(Atspi, form):
    """The plug-in's form (its title starts with the plug-in's name) or Qtractor's main window. The plug-in's own
    window, once open, has the form's title but no children on the bus: the plug-in draws it."""
    for w in children(application(Atspi)):
        name = w.get_name()
        if (name.startswith("Tharnly - ") and w.get_child_count() > 0 if form
                else w.get_role_name() == "frame" and not name.startswith("Tharnly")):
            return w
    raise Unreadable("no %s window" % ("form" if form else "main"))


def rows(Atspi, form):
    """Each parameter row: (name, widget kind, value, display). A row is a box of a label or check box, a slider,
    spin box or nothing, a display label, and the automation button last."""
    found = []

    def walk(o):
        kids = children(o)
        roles = [k.get_role_name() for k in kids]
        if (o.get_role_name() == "filler" and 2 <= len(kids) <= 4 and roles[-1] == "push button"
                and roles[0] in ("label", "check box")):
            name = kids[0].get_name().rstrip(":")
            labels = [k.get_name() for k in kids[1:] if k.get_role_name() == "label"]
            display = labels[0] if labels else ""
            if "slider" in roles:
                kind, value = "slider", Atspi.Value.get_current_value(kids[roles.index("slider")]) / SLIDER_STEPS
            elif "spin button" in roles:
                kind, value = "spin", Atspi.Value.get_current_value(kids[roles.index("spin button")])
            else:
                kind = "check"
                value = 1.0 if kids[0].get_state_set().contains(Atspi.StateType.CHECKED) else 0.0
            found.append((name, kind, value, display))
            return
        for k in kids:
            walk(k)

    walk(form)
    if not found:
        raise Unreadable("the form shows no parameters")
    return found


def programs(path):
    names, values = {}, {}
    for line in open(path, encoding="utf-8"):
        f = line.rstrip("\n").split("\t")
        if f[0] == "program":
            names[int(f[1])] = f[2]
        elif f[0] == "value":
            values.setdefault(int(f[1]), {})[f[4]] = float(f[3])
    return names, values


def differences(form_rows, program_values):
    """The rows whose value is not what Qtractor's copy holds for the program's."""
    out = []
    for name, kind, value, display in form_rows:
        if name not in program_values:
            continue
        want = program_values[name]
        if kind == "spin":
            same = value == stepped_copy(want)
        elif kind == "check":
            same = value == (1.0 if want > 0 else 0.0)
        else:
            same = abs(value - want) <= TOLERANCE
        if not same:
            out.append("%s %.4f/%.4f" % (name, value, want))
    return out


def show(Atspi, programs_tsv):
    names, values = programs(programs_tsv)
    last = max(names)
    for p, v in values.items():
        v["Program"] = p / float(last)  # the "Program" parameter's 0..1 value
    form_rows = rows(Atspi, window(Atspi, True))
    label = next((display for name, _, _, display in form_rows if name == "Program"), "")
    diffs = {p: differences(form_rows, v) for p, v in values.items()}
    matches = [p for p in sorted(diffs) if not diffs[p]]
    closest = min(diffs, key=lambda p: len(diffs[p]))
    # matches, the Program row's display, the closest program and what differs from it (form/program)
    print("\t".join([",".join(map(str, matches)) or "-", label, str(closest),
                     "; ".join(diffs[closest][:6]) + (" ..." if len(diffs[closest]) > 6 else "")]))


def xwd_rows():
    """The xwd picture on stdin as rows of RGB bytes."""
    data = sys.stdin.buffer.read()
    header = struct.unpack(">25I", data[:100])
    header_size, _, fmt, _, width, height = header[:6]
    byte_order, bpp, bpl, ncolors = header[7], header[11], header[12], header[19]
    if fmt != 2 or bpp not in (24, 32):
        raise Unreadable("an xwd picture of format %d with %d bits a pixel" % (fmt, bpp))
    n, pixels = bpp // 8, data[header_size + 12 * ncolors:]
    rows_out = []
    for y in range(height):
        row = pixels[y * bpl:y * bpl + width * n]
        rgb = bytearray(width * 3)
        if byte_order == 0:  # least significant byte first: blue, green, red
            rgb[0::3], rgb[1::3], rgb[2::3] = row[2::n], row[1::n], row[0::n]
        else:
            rgb[0::3], rgb[1::3], rgb[2::3] = row[n - 3::n], row[n - 2::n], row[n - 1::n]
        rows_out.append(bytes(rgb))
    return width, height, rows_out


def png(out):
    width, height, rgb_rows = xwd_rows()

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    open(out, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                          + chunk(b"IDAT", zlib.compress(b"".join(b"\0" + r for r in rgb_rows), 6)) + chunk(b"IEND", b""))


def region(x, y, w, h):
    width, height, rgb_rows = xwd_rows()
    if x < 0 or y < 0 or x + w > width or y + h > height:
        raise Unreadable("the picture is %dx%d, the region %dx%d at %d,%d" % (width, height, w, h, x, y))
    pixels = b"".join(r[3 * x:3 * (x + w)] for r in rgb_rows[y:y + h])
    print("%.0f %08x" % (sum(pixels) / len(pixels), zlib.crc32(pixels)))


def main(cmd, args):
    if cmd == "png":
        return png(args[0])
    if cmd == "region":
        try:
            return region(*map(int, args))
        except (Unreadable, struct.error, ValueError) as e:  # no picture (the window gone) or a short one
            print("cannot read the picture: %s" % e, file=sys.stderr)
            sys.exit(3)
    Atspi = atspi()
    try:
        # A real click, not the bus's own action: a toolbar button's "Toggle" changes its look, not its action.
        if cmd == "centre":
            found = find(window(Atspi, args[2:] == ["form"]),
                         lambda o: o.get_role_name() == args[0] and o.get_name() == args[1]
                         and o.get_state_set().contains(Atspi.StateType.SHOWING))
            if found is None:
                raise Unreadable("no %s %s" % (args[0], args[1]))
            e = found.get_extents(Atspi.CoordType.SCREEN)
            print(e.x + e.width // 2, e.y + e.height // 2)
        elif cmd == "page":
            tab = find(window(Atspi, True), lambda o: o.get_role_name() == "page tab" and o.get_name() == args[0])
            if tab is None or not Atspi.Action.do_action(tab, 0):
                raise Unreadable("cannot show page %s" % args[0])
        elif cmd == "set-program":
            row = find(window(Atspi, True), lambda o: o.get_role_name() == "filler" and o.get_child_count() > 0
                       and o.get_child_at_index(0).get_name() == "Program:")
            box = row and find(row, lambda o: o.get_role_name() == "spin button")
            if box is None or not Atspi.Value.set_current_value(box, float(args[0])):
                raise Unreadable("cannot set the Program box")
        elif cmd == "latency":
            form = window(Atspi, True)
            times = []
            for _ in range(21):
                start = time.monotonic()
                form.get_child_count()
                times.append(time.monotonic() - start)
            print("%.1f" % (1000 * sorted(times)[len(times) // 2]))
        elif cmd == "dump":
            for r in rows(Atspi, window(Atspi, True)):
                print("%s\t%s\t%.6f\t%s" % r)
        elif cmd == "show":
            show(Atspi, args[0])
        else:
            sys.exit("unknown command " + cmd)
    except Exception as e:  # the bus's own errors (GLib.Error) as well as ours
        print("cannot read the form: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        sys.exit(3)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
