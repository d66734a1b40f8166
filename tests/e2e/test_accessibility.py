"""End to end, as a screen reader and a keyboard user meet the program: the real program
under Xvfb speaks on the accessibility bus of the test's own D-Bus session (AT-SPI, read
with python3-pyatspi). Every screen (introduction, sign-in, phone form, home, drawer,
Search, Settings, Publicities, Room, chats panel and its tabs, connection screen) is
reached with key presses only, read once its transition has ended, and checked: the page
says which screen it is, and every push button, tab, list item and text field on it has
a name and a role. Tab walks the controls in reading order; Escape closes the topmost
panel, drawer or page."""
import os
import socket
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import atspi_reader as atspi  # noqa: E402
from atspi_reader import Reader, fake_browser, first_run, no_first_run, wait_opened  # noqa: E402
from mirava_e2e import http, program_args, setUpModule, tearDownModule  # noqa: E402,F401


class Screens(unittest.TestCase):
    def test_every_screen_by_keyboard_with_named_controls(self):
        first_run()
        self.opened = fake_browser()
        reader = Reader(self, "a11y-screens", '--json={"res_id":null}').start("Onboarding_Index_View.render: end")
        try:
            self.walk(reader)
        finally:
            reader.stop()

    def walk(self, reader):
        nodes = reader.screen("Introduction")
        self.assertIn(("push button", "Start now"), [(n.role, n.name) for n in atspi.showing(nodes)])
        reader.tab_to("Start now")
        reader.keys.press("Return")
        reader.program.wait_for("Auth_Index_View.render: end")

        reader.screen("Sign in")
        # Reading order, top to bottom; the Apple button is hidden off Apple systems.
        passed = reader.tab_to("Sign in as Anonymous")
        names = [n for r, n in passed if r == "push button"]
        self.assertEqual(names[-4:], ["Sign in with Google", "Sign in with Facebook", "Sign in with Phone",
                                      "Sign in as Anonymous"], passed)
        reader.keys.press("Return")
        self.assertIn("anonymous", wait_opened(self.opened)[-1], "the web sign-in opens in the browser")
        # The browser signs in and hands the program its address, as the web sign-in does.
        token = http("POST", "/auth/web-token", {"network": "anonymous"})["token"]
        subprocess.run(program_args("mirava://auth/" + token), capture_output=True, timeout=30, check=True)
        reader.program.wait_for("Auth_Index_View.onSignedIn: end")

        has_tiles = lambda nodes: len([n for n in atspi.showing(nodes) if n.role == "list item"]) >= 4
        nodes = reader.screen("Home", settle=has_tiles)
        tiles = [n.name for n in atspi.showing(nodes) if n.role == "list item"]
        self.assertTrue(all(", " in t for t in tiles[:4]), "a tile says its channel's name and status: %r" % tiles)

        # The drawer: opened with the menu button, its entries named, Escape closes it.
        reader.tab_to("Menu")
        reader.keys.press("Return")
        nodes = reader.screen("Home", settle=lambda n: "Menu" in atspi.page_names(n))
        entries = [n.name for n in atspi.showing(nodes) if n.role == "push button"]
        for entry in ("My channel", "Settings", "Upload Video", "Sign Out"):
            self.assertTrue(any(entry.lower() in e.lower() for e in entries), "%s in %r" % (entry, entries))
        reader.keys.press("Escape")
        reader.screen("Home", settle=lambda n: "Menu" not in atspi.page_names(n))

        # The Search page, from the search box's settings button; Escape back.
        reader.tab_to("Search settings")
        reader.keys.press("Return")
        reader.screen("Search settings")
        reader.keys.press("Escape")
        reader.screen("Home", settle=has_tiles)

        # Settings and Publicities, through the drawer; Escape back each time.
        for entry, screen in (("Settings", "Settings"), ("Upload Video", "Publicities")):
            reader.tab_to("Menu")
            reader.keys.press("Return")
            reader.screen("Home", settle=lambda n: "Menu" in atspi.page_names(n))
            reader.tab_to(entry, key="Down")
            reader.keys.press("Return")
            reader.screen(screen)
            reader.keys.press("Escape")
            reader.screen("Home", settle=has_tiles)

        # A Room: the grid is one Tab stop, Enter enters the tile with the focus.
        reader.tab_to(tiles[0], role="list item")
        reader.keys.press("Return")
        reader.program.wait_for("Room_Index_View.render: end")
        nodes = reader.screen("Room", settle=lambda n: any(x.name == "Share screen" for x in atspi.showing(n)))
        controls = [n.name for n in atspi.showing(nodes) if n.role == "push button"]
        for name in ("Close", "Chats", "Microphone", "Camera", "Like", "Dislike", "Photo", "Share screen"):
            self.assertIn(name, controls)
        reader.tab_to("Chats")
        reader.keys.press("Return")
        nodes = reader.screen("Room", settle=lambda n: "Chats" in atspi.page_names(n))
        tabs = [n.name for n in atspi.showing(nodes) if n.role == "page tab" and n.path.endswith("/page tab list")]
        self.assertEqual(tabs, ["PEOPLE", "PUBLIC", "PRIVATE"])
        for tab in tabs:
            reader.tab_to(tab, role="page tab")
            reader.keys.press("space")
            reader.screen("Room", settle=lambda n: "Chats" in atspi.page_names(n))
        reader.keys.press("Escape")
        reader.screen("Room", settle=lambda n: "Chats" not in atspi.page_names(n))

    # Each program runs in a D-Bus session of its own: a second program started on the
    # accessibility bus after the first has ended is not heard by the registry (Debian 12's
    # at-spi2-core), so each test below is registered on its own.
    def test_phone_form(self):
        no_first_run()
        # The phone form shows where the program runs as a mobile one.
        reader = Reader(self, "a11y-phone", "--mobile=true").start("Auth_Index_View.render: end")
        try:
            reader.screen("Sign in")
            reader.tab_to("Sign in with Phone")
            reader.keys.press("Return")
            nodes = reader.screen("Sign in with a phone number")
            fields = [n.name for n in atspi.showing(nodes) if n.role == "text"]
            self.assertTrue(fields, "the form's fields show:\n" + atspi.describe(nodes))
            reader.tab_to("Close")
            reader.keys.press("Escape")
            reader.screen("Sign in", settle=lambda n: "Sign in with a phone number" not in atspi.page_names(n))
        finally:
            reader.stop()

    def test_connection_screen(self):
        # A server that takes the connection and never answers: the connection screen.
        silent = socket.socket()
        silent.bind(("127.0.0.1", 0))
        silent.listen(16)
        url = "http://127.0.0.1:%d" % silent.getsockname()[1]
        no_first_run()
        reader = Reader(self, "a11y-state", "--url=" + url, "--username=viewer", "--password=viewer",
                        "--request_timeout=2000").start("State_Index_View.render: end")
        try:
            reader.screen("Connection problems")
            reader.tab_to("Check the connection now")
        finally:
            reader.stop()
            silent.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
