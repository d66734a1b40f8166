"""End to end, from the keyboard only (xdotool key presses, no clicks): sign in, the home,
a tile chosen with the arrow keys and entered with Enter, the Room, the chats panel, a
message written over two lines (Enter is a new line) and sent with Ctrl+Enter, which a
screen reader hears as one announcement with its author and text, Escape back to the
home, Sign Out. After each step the screen is read through the accessibility bus once its
transition has ended."""
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import atspi_reader as atspi  # noqa: E402
from atspi_reader import Reader, fake_browser, no_first_run, wait_opened  # noqa: E402
from mirava_e2e import http, program_args, setUpModule, tearDownModule  # noqa: E402,F401


def tiles(nodes):
    return [n.name for n in atspi.showing(nodes) if n.role == "list item" and n.path.endswith("/list")]


class KeyboardJourney(unittest.TestCase):
    def test_sign_in_room_message_and_back_by_keyboard(self):
        no_first_run()
        opened = fake_browser()
        reader = Reader(self, "keyboard", '--json={"res_id":null}').start("Auth_Index_View.render: end")
        events = atspi.NameEvents(reader.program.process.pid)
        try:
            self.journey(reader, events, opened)
        finally:
            events.close()
            reader.stop()

    def journey(self, reader, events, opened):
        # Sign in: the web sign-in opens in the browser, which hands the address back.
        reader.screen("Sign in")
        reader.tab_to("Sign in with Google")
        reader.keys.press("Return")
        self.assertIn("google", wait_opened(opened)[-1])
        token = http("POST", "/auth/web-token", {"network": "google"})["token"]
        subprocess.run(program_args("mirava://auth/" + token), capture_output=True, timeout=30, check=True)
        reader.program.wait_for("Auth_Index_View.onSignedIn: end")

        # Home: the grid is one Tab stop; Right and Down walk the tiles.
        nodes = reader.screen("Home", settle=lambda n: len(tiles(n)) >= 4)
        shown = tiles(nodes)
        reader.tab_to(shown[0], role="list item")
        reader.keys.press("Right")
        self.assertEqual(reader.focused(), ("list item", shown[1]))
        reader.keys.press("Down")
        self.assertEqual(reader.focused(), ("list item", shown[3]))
        reader.keys.press("Left")
        self.assertEqual(reader.focused(), ("list item", shown[2]))

        # The Room of that tile.
        reader.keys.press("Return")
        reader.program.wait_for("Room_Index_View.render: end")
        reader.screen("Room", settle=lambda n: any(x.name == "Share screen" for x in atspi.showing(n)))
        self.assertIn("Room_Channel_View", reader.program.text())

        # The chats panel and its PUBLIC tab.
        reader.tab_to("Chats")
        reader.keys.press("Return")
        reader.screen("Room", settle=lambda n: "Chats" in atspi.page_names(n))
        reader.tab_to("PUBLIC", role="page tab")
        reader.keys.press("space")

        # Two lines: Enter is a new line and sends nothing; Ctrl+Enter sends.
        reader.tab_to("Message", role="text")
        reader.keys.type("hello from the keys")
        reader.keys.press("Return")
        reader.keys.type("second line")
        atspi.pump(0.5)
        self.assertNotIn("hello from the keys", str(http("GET", "/_sink/socket?event=setMessageES")),
                         "Enter sends nothing")
        reader.keys.press("ctrl+Return")
        body = "hello from the keys\nsecond line"
        bodies = []
        for _ in range(100):
            bodies = [entry.get("payload", {}).get("data", {}).get("body")
                      for entry in http("GET", "/_sink/socket?event=setMessageES")]
            if body in bodies:
                break
            atspi.pump(0.2)
        self.assertEqual(bodies, [body], "the message went out once, with its new line")
        # One announcement on the bus with the author and the text, once it comes back.
        # (The message's row raises name changes of its own as it fills in: not counted.)
        heard = events.wait_for(lambda h: h[0] == "label" and "hello from the keys" in h[1])
        self.assertEqual(len(heard), 1, heard)
        self.assertIn("second line", heard[0][1])
        self.assertTrue(heard[0][1].split(":")[0].strip(), "the author is said: %r" % heard)
        nodes = reader.screen("Room", settle=lambda n: any("hello from the keys" in x.name for x in atspi.showing(n)))
        said = [n.name for n in atspi.showing(nodes) if n.role == "list item" and "hello from the keys" in n.name]
        self.assertTrue(said and said[0].count(", ") >= 2, "a message reads as author, text and time: %r" % said)

        # Escape closes the panel, then the Room; the home is back (this step needs the
        # way back from the Room that brings the home on screen again).
        reader.keys.press("Escape")
        reader.screen("Room", settle=lambda n: "Chats" not in atspi.page_names(n))
        reader.keys.press("Escape")
        reader.screen("Home", settle=lambda n: len(tiles(n)) >= 4)
        self.assertNotIn("Room", atspi.page_names(reader.tree.read()))

        # Sign Out from the drawer: the sign-in page.
        reader.tab_to("Menu")
        reader.keys.press("Return")
        reader.screen("Home", settle=lambda n: "Menu" in atspi.page_names(n))
        reader.tab_to("Sign Out", key="Down")
        reader.keys.press("Return")
        reader.screen("Sign in")


if __name__ == "__main__":
    unittest.main(verbosity=2)
