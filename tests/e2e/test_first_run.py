"""End to end: the real program under X against the reference server, with a home and a
keyring of its own. First run shows the introduction; "Start now" leads to the sign-in
page; a mirava://auth/<token> handed to the running program signs in, the server hears
"setAuthSocket" with the session on the user's namespace; a restart signs in by itself."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import Program, http, program_args, setUpModule, tearDownModule  # noqa: E402,F401


TEAL = (1, 168, 180)  # top of the introduction's gradient panel
START = (248, 153, 66)  # the "Start now" button, left of its text


def still_there(program):
    shown, seen = program.looks(140, 630, START, "start-button")
    if not shown:
        print("the Start now button's pixel is %s" % (seen,))
    return shown


class FirstRun(unittest.TestCase):
    def test_introduction_sign_in_and_restart(self):
        first = Program("first")
        try:
            first.wait_for("Onboarding_Index_View.render: end")
            self.assertEqual(first.title(), "Mirava | Video Streaming")
            self.assertEqual(first.size(), "430x700")
            self.assertTrue(first.shows(215, 20, TEAL, "introduction"), "the introduction shows")
            self.assertNotIn("Auth_Index_View.login:", first.text(), "no sign-in on the first run")

            # Wait for the button on screen, not for a log line; a click the page does not
            # take yet is repeated while the introduction is still there.
            self.assertTrue(first.shows(140, 630, START, "start-button"), "the Start now button shows")
            clicks = first.click_until(215, 630, taken=lambda: "Auth_Index_View.render:" in first.text(),
                                       still_there=lambda: still_there(first))
            if clicks > 1:
                print("Start now took %d clicks" % clicks)
            first.wait_for("Auth_Index_View.render: end")
            self.assertNotIn("Auth_Index_View.login:", first.text(), "Start now signs nobody in")
            # The background video plays without a sound server (none runs here): said once
            # at start, and the players do not probe for one.
            first.wait_for("Auth_Index_View.video: playing")
            log = first.text()
            self.assertEqual(log.count("no sound output"), 1, log[-4000:])
            self.assertNotIn("Failed to connect", log)

            token = http("POST", "/auth/web-token", {"network": "anonymous"})["token"]
            second = subprocess.run(program_args("mirava://auth/" + token), capture_output=True, text=True, timeout=30)
            self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
            first.wait_for("Auth_Index_View.onSignedIn: end")
            self.assertNotIn(token, first.text(), "the token never reaches the log")

            heard = []
            deadline = time.time() + 10
            while time.time() < deadline and not any(entry.get("sid_valid") for entry in heard):
                time.sleep(0.2)
                heard = http("GET", "/_sink/socket?event=setAuthSocket")
            self.assertTrue(any(entry.get("sid_valid") and entry.get("nsp") == "/%s" % entry.get("user")
                                for entry in heard), "setAuthSocket with the session on the user's namespace: %s" % heard)
        finally:
            first.stop()

        restart = Program("restart")
        try:
            restart.wait_for("Auth_Index_View.onSignedIn: end")
            self.assertNotIn("Onboarding_Index_View.start", restart.text())
        finally:
            restart.stop()


class CommandLineCredentials(unittest.TestCase):
    def test_used_from_the_next_start_on(self):
        # A HOME where Mirava never ran; the credentials on the command line wait for the
        # introduction and the sign-in page, and sign in only at the next start.
        home = os.path.join(os.environ.get("MIRAVA_TEST_TMP", "/tmp"), "credentials-home")
        os.makedirs(home, exist_ok=True)
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "XDG_CACHE_HOME": os.path.join(home, ".cache")}
        credentials = ("--username=viewer", "--password=viewer")
        first = Program("credentials-first", *credentials, env=env)
        try:
            first.wait_for("Onboarding_Index_View.render: end")
            self.assertTrue(first.shows(140, 630, START, "credentials-start"), "the Start now button shows")
            first.click_until(215, 630, taken=lambda: "Auth_Index_View.render:" in first.text(),
                              still_there=lambda: still_there(first))
            first.wait_for("Auth_Index_View.render: end")
            # Still nobody signed in once the sign-in page has settled (its video plays).
            first.wait_for("Auth_Index_View.video: playing")
            self.assertNotIn("Auth_Index_View.login:", first.text(), "Start now signs nobody in")
        finally:
            first.stop()
        self.assertNotIn("Auth_Index_View.login:", first.text(), "nobody signed in on the first start")

        second = Program("credentials-second", *credentials, env=env)
        try:
            second.wait_for("Auth_Index_View.onSignedIn: end", timeout=30)
            self.assertNotIn("Onboarding_Index_View.start", second.text())
        finally:
            second.stop()


class Spanish(unittest.TestCase):
    def test_title_is_translated(self):
        program = Program("spanish", env={"LANG": "es_ES.UTF-8", "LC_ALL": "es_ES.UTF-8", "LANGUAGE": "es"})
        try:
            program.wait_for("Onboarding_Index_View.render: end")
            self.assertEqual(program.title(), "Mirava | Vídeo en vivo")
        finally:
            program.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
