"""End to end: the reference server stalls (its process stopped) while the program signs
in; the request runs into its time limit and the connection-state screen shows, counting
down and checking; once the server runs again the program signs in again and is at home."""
import os
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import mirava_e2e  # noqa: E402
from mirava_e2e import TMP, Program  # noqa: E402

SERVER_PID = int(os.environ["MIRAVA_SERVER_PID"])
GREY = "#999090"  # the Wi-Fi glyph while the screen waits


setUpModule = mirava_e2e.setUpModule


def tearDownModule():
    os.kill(SERVER_PID, signal.SIGCONT)  # the server stopped by the test goes on for the next
    mirava_e2e.tearDownModule()


def share_of(png, colour):
    """The share of the picture's pixels that have the colour (within a few per cent)."""
    out = subprocess.run(["convert", png, "-fuzz", "6%", "-fill", "#ff00ff", "-opaque", colour,
                          "-fill", "black", "+opaque", "#ff00ff", "-fill", "white", "-opaque", "#ff00ff",
                          "-format", "%[fx:mean]", "info:"], capture_output=True, text=True, check=True).stdout
    return float(out)


class StallAndResume(unittest.TestCase):
    def test_stalled_server_shows_the_state_screen_until_it_runs_again(self):
        # The introduction was seen on an earlier run, so the program signs in at once.
        config = os.path.join(os.environ["HOME"], ".config", "Mirava")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "Mirava.conf"), "w") as f:
            f.write("[General]\nis_firsttime=false\n")

        os.kill(SERVER_PID, signal.SIGSTOP)
        program = Program("stall", "--username=viewer", "--password=viewer", "--request_timeout=2000")
        try:
            program.wait_for("App_Index_View.error: timeout", timeout=30)
            program.wait_for("State_Index_View.render: end")
            # The countdown runs and the first check times out as well.
            program.wait_for("State_Index_View.check: the server is still unreachable", timeout=30)
            shot = program.grab(os.path.join(TMP, "state-screen.png"))
            self.assertGreater(share_of(shot, GREY), 0.002, "the grey Wi-Fi glyph shows")
            self.assertNotIn("Auth_Index_View.onSignedIn:", program.text())

            mark = len(program.text())
            os.kill(SERVER_PID, signal.SIGCONT)
            program.wait_for("State_Index_View.close: end", timeout=30)
            program.wait_for("Auth_Index_View.onSignedIn: end", timeout=20)
            log = program.text()
            self.assertEqual(log.count("State_Index_View.render: end"), 1, "one screen for all the time-outs")
            self.assertGreater(log.index("Auth_Index_View.onSignedIn: end"), log.index("State_Index_View.close:"))
            # The screen leaves with the page stack's transition; the home then opens the
            # start-up channel's Room, read once it is wholly on screen.
            shot = program.shows_screen("room", "after-state", since=mark)
            self.assertLess(share_of(shot, GREY), 0.002, "the state screen is gone")
        finally:
            os.kill(SERVER_PID, signal.SIGCONT)
            program.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
