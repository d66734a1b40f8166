"""End to end: a mirava://auth/<token> handed to a newly started program (none running)
signs in and is kept, so the next start signs in by itself; the sign-in requests carry
none of the deployment's secrets."""
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import Program, http, setUpModule, tearDownModule  # noqa: E402,F401

SECRETS = {"ga_api_secret": "GA-SECRET-e2e", "amplitude_api_key": "AMPLITUDE-KEY-e2e"}
STUN_PASSWORD = "STUN-PASSWORD-e2e"
ICE = json.dumps({"ice_servers": [{"urls": "stun:127.0.0.1:3478", "username": "e2e", "password": STUN_PASSWORD}]},
                 separators=(",", ":"))
TEAL = (1, 168, 180)  # top of the introduction's gradient panel
DEPLOYMENT = ["--%s=%s" % item for item in SECRETS.items()] + ["--json=" + ICE]


def wait_for_authorised_namespace(timeout=10):
    """The program's own namespace authorised: the sign-in is over a second ago, long
    after its credentials went to the keyring."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if any(entry.get("sid_valid") and entry.get("nsp") == "/%s" % entry.get("user")
               for entry in http("GET", "/_sink/socket?event=setAuthSocket")):
            return
        time.sleep(0.2)
    raise AssertionError("the program never authorised its own namespace")


class TokenStart(unittest.TestCase):
    def run_until(self, name, needle, *extra):
        http("DELETE", "/_sink/socket")
        program = Program(name, *extra)
        try:
            program.wait_for(needle)
            wait_for_authorised_namespace()
            return program.text()
        finally:
            program.stop()

    def test_token_on_a_new_start_is_kept(self):
        # The introduction once, so that later starts sign in by themselves.
        first = Program("introduction")
        try:
            first.wait_for("Onboarding_Index_View.render: end")
            self.assertTrue(first.shows(215, 20, TEAL, "introduction"), "the introduction shows")
            # A loaded machine may map the window after its first frame: click until it takes.
            for attempt in range(10):
                first.click(215, 630)  # "Start now"
                try:
                    first.wait_for("Auth_Index_View.render: end", timeout=2)
                    break
                except AssertionError:
                    if attempt == 9:
                        raise
        finally:
            first.stop()
        http("DELETE", "/_sink/auth")

        token = http("POST", "/auth/web-token", {"network": "google"})["token"]
        log = self.run_until("token", "Auth_Index_View.onSignedIn: end", "mirava://auth/" + token, *DEPLOYMENT)
        self.assertNotIn(token, log, "the token never reaches the log")

        log = self.run_until("restart", "Auth_Index_View.onSignedIn: end", *DEPLOYMENT)
        self.assertNotIn("Auth_Index_View.login: sign-in failed", log)

        sent = http("GET", "/_sink/auth")
        self.assertEqual(len(sent), 2, sent)
        for request in sent:
            text = json.dumps(request["body"])
            for key in list(SECRETS) + ["ice_servers"]:
                self.assertNotIn(key, request["body"], "%s went along with the sign-in" % key)
            for secret in list(SECRETS.values()) + [STUN_PASSWORD]:
                self.assertNotIn(secret, text)
            self.assertEqual(request["body"]["password"], "[redacted]", "a credential was sent")


if __name__ == "__main__":
    unittest.main(verbosity=2)
