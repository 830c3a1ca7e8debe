"""Watches the JACK transport of the server JACK_DEFAULT_SERVER names, for scripts/qtractor-transport.sh: Qtractor
rolls and stops JACK's transport with its own. Started before Qtractor, so no JACK client comes or goes while it
runs (Qtractor puts off its connections at each one); it never activates, so it is in no process graph.
  transport.py watch OUT     appends a line to OUT at each change of state, and one at the start:
                             "SECONDS STATE FRAME" (STATE: stopped, rolling, looping, starting)
Exits 2 when no JACK server answers.
"""
import ctypes, sys, time

STATES = {0: "stopped", 1: "rolling", 2: "looping", 3: "starting", 4: "starting"}
JACK_NO_START_SERVER = 0x01


def watch(out):
    jack = ctypes.CDLL("libjack.so.0")
    jack.jack_client_open.restype = ctypes.c_void_p
    jack.jack_client_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    jack.jack_transport_query.restype = ctypes.c_int
    jack.jack_transport_query.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    status = ctypes.c_int(0)
    client = jack.jack_client_open(b"tharnly-transport", JACK_NO_START_SERVER, ctypes.byref(status))
    if not client:
        print("no JACK server (status 0x%x)" % status.value, file=sys.stderr)
        return 2
    # jack_position_t: unique_1 (8 bytes), usecs (8), frame_rate (4), frame (4), ...; room to spare.
    position = ctypes.create_string_buffer(1024)
    last = None
    start = time.monotonic()
    while True:
        state = STATES.get(jack.jack_transport_query(client, position), "unknown")
        frame = ctypes.c_uint32.from_buffer(position, 20).value
        if state != last:
            with open(out, "a") as f:
                f.write("%.2f %s %d\n" % (time.monotonic() - start, state, frame))
            last = state
        time.sleep(0.05)


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] != "watch":
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(watch(sys.argv[2]))
