"""End to end: a sign-in that fails says why on the sign-in page. A server that cannot
be reached names the address tried; a refused password says so; the page stays readable
(dark) without its background video."""
import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import Program, setUpModule, tearDownModule  # noqa: E402,F401

MESSAGE = (179, 38, 30)   # the message box
DARK = (30, 34, 39)       # the page without its video


def seen_introduction():
    """A user past the first run: the start signs in by itself."""
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirava")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Mirava.conf"), "w") as f:
        f.write("[General]\nis_firsttime=false\n")


def closed_port():
    """A loopback address where nothing listens."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return "http://127.0.0.1:%d" % s.getsockname()[1]


class SignInFailures(unittest.TestCase):
    def setUp(self):
        seen_introduction()

    def run_case(self, name, expected, *extra):
        program = Program(name, "--username=viewer", *extra)
        try:
            program.wait_for("Auth_Index_View.login: sign-in failed")
            self.assertIn(expected, program.text())
            self.assertTrue(program.shows(72, 292, MESSAGE, name + "-message"), "the message shows")
            self.assertTrue(program.shows(10, 10, DARK, name + "-background"), "a dark page without video")
            self.assertNotIn("onSignedIn", program.text())
        finally:
            program.stop()

    def test_cases(self):
        dead = closed_port()
        cases = [
            ("unreachable", "Cannot reach the server at " + dead, "--url=" + dead, "--media_host=" + dead,
             "--password=viewer"),
            ("refused", "The server refused the user name or password", "--password=wrong",
             "--media_host=" + closed_port()),
        ]
        for name, expected, *extra in cases:
            with self.subTest(name):
                self.run_case(name, expected, *extra)


if __name__ == "__main__":
    unittest.main(verbosity=2)
