"""End to end: an orderly quit from any screen is clean. The real program is asked to stop
(SIGTERM, which quits its event loop, or its window closed) on the introduction, the
sign-in page, the home grid and the Room; it exits by itself, having said goodbye, and its
log has no script errors from pages torn down under the views that made them."""
import ctypes
import ctypes.util
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import Program, setUpModule, tearDownModule  # noqa: E402,F401

SCRIPT_ERRORS = ("TypeError", "ReferenceError", "Cannot read property")


def settings(first_run):
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirava")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Mirava.conf"), "w") as f:
        f.write("[General]\nis_firsttime=%s\n" % ("true" if first_run else "false"))


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def close_window(program):
    """As a window manager's close button does: WM_DELETE_WINDOW sent to the window (the
    test's X server has no window manager that would send it)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    assert display, "no X display"
    window = int(program.window())
    event = ClientMessage(type=33, send_event=1, display=display, window=window, format=32,
                          message_type=x11.XInternAtom(display, b"WM_PROTOCOLS", 0))
    event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    assert x11.XSendEvent(display, window, 0, 0, ctypes.byref(event)), "the close request was not sent"
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def terminate(program):
    program.process.terminate()


# name, first run, program arguments, the log line that says the screen is up, how to quit
CASES = [
    ("introduction", True, (), "Onboarding_Index_View.render: end", terminate),
    ("introduction-closed", True, (), "Onboarding_Index_View.render: end", close_window),
    ("sign-in", False, ("--username=viewer", "--password=wrong"), "Auth_Index_View.login: sign-in failed", terminate),
    ("home", False, ("--username=viewer", "--password=viewer", '--json={"res_id":null}'),
     "Home_Shelf_View.render: end", terminate),
    ("room", False, ("--username=viewer", "--password=viewer"), "Room_Index_View.render: end", terminate),
    ("room-closed", False, ("--username=viewer", "--password=viewer"), "Room_Index_View.render: end", close_window),
]


class Quit(unittest.TestCase):
    maxDiff = None

    def test_orderly_quit_from_every_screen(self):
        for name, first_run, extra, shown, quit in CASES:
            with self.subTest(name):
                settings(first_run)
                program = Program("quit-" + name, *extra)
                try:
                    program.wait_for(shown, timeout=30)
                    program.window()
                    quit(program)
                    code = program.process.wait(20)
                finally:
                    program.stop()
                log = program.text()
                self.assertEqual(code, 0, log[-3000:])
                errors = [line for line in log.splitlines() if any(needle in line for needle in SCRIPT_ERRORS)]
                self.assertEqual(errors, [], "script errors at quit from %s" % name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
