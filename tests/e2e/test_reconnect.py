"""End to end: the real program signed in, the reference server killed and started again
on the same port and data folder. The program joins its namespaces again and authorises
each join anew, so the server hears from it again: another user who comes in is
announced to the program (which then joins and authorises that user's namespace), and
learns that the program's user is there."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import Program, ReferenceServer, program_args, setUpModule, tearDownModule  # noqa: E402,F401

STREAMER, VIEWER = 7, 41  # the sample accounts behind the "apple" sign-in and "viewer"
# Short so that the test stays short; the program's defaults are 5 s and 25 s.
BACKOFF = ["--socket_reconnection_delay=200", "--socket_reconnection_delay_max=1000"]


def authorised(nsp, user):
    return lambda e: e.get("sid_valid") and e.get("nsp") == nsp and e.get("user") == user


class Reconnect(unittest.TestCase):
    def test_presence_and_events_after_a_server_restart(self):
        server = ReferenceServer("reconnect-server").start()
        program = Program("reconnect", *BACKOFF, server=server.url)
        try:
            # Long waits: a loaded machine starts two programs slowly.
            program.wait_for("Onboarding_Index_View.render: end", timeout=60)
            token = server.http("POST", "/auth/web-token", {"network": "apple"})["token"]
            handover = subprocess.run(program_args("mirava://auth/" + token, server=server.url),
                                      capture_output=True, text=True, timeout=90)
            self.assertEqual(handover.returncode, 0, handover.stdout + handover.stderr)
            program.wait_for("Auth_Index_View.onSignedIn: end", timeout=60)
            server.wait_for_sink("setAuthSocket", authorised("/%d" % STREAMER, STREAMER), timeout=30)

            server.kill()
            server.start()
            # Well within the back-off's longest step and the second before authorising.
            server.wait_for_sink("setAuthSocket", authorised("/%d" % STREAMER, STREAMER), timeout=30)

            peer = subprocess.Popen(["node", os.path.join(os.path.dirname(__file__), "peer_client.js"), server.url,
                                     "viewer", "viewer", str(STREAMER), "getAddPeerSA", "30000"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            try:
                heard = peer.stdout.readline()
                self.assertIn('"id":%d' % STREAMER, heard.replace(" ", ""), "the program's user is back in its room")
                # The announcement of the newcomer reached the program, which joined its namespace.
                server.wait_for_sink("setAuthSocket", authorised("/%d" % VIEWER, STREAMER), timeout=30)
            finally:
                peer.stdin.close()
                peer.wait(10)
            self.assertNotIn("event before setAuthSocket dropped", server.text())
            delays = [int(ms) for ms in re.findall(r"socket\.io: reconnecting in (\d+) ms", program.text())]
            self.assertTrue(delays and max(delays) <= 1000, "the back-off set on the command line: %s" % delays)
        finally:
            program.stop()
            server.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
