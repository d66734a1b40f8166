"""End to end, as a screen reader and a keyboard user meet the program: the real program
under Xvfb speaks on the accessibility bus of the test's own D-Bus session (AT-SPI, read
with python3-pyatspi). Every screen (introduction, sign-in, phone form, home, drawer,
Search, Settings, Publicities, Room, chats panel and its tabs, connection screen) is
reached with key presses only, read once its transition has ended, and checked: the page
says which screen it is, and every push button, tab, list item and text field on it has
a name and a role. Tab walks the controls in reading order; Escape closes the topmost
panel, drawer or page."""
import json
import os
import socket
import time
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import atspi_reader as atspi  # noqa: E402
from mirava_e2e import TMP, Program, http, private_display, program_args  # noqa: E402
import subprocess  # noqa: E402

display = None


def setUpModule():
    global display
    display = private_display()


def tearDownModule():
    display.terminate()
    display.wait(10)


def no_first_run():
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirava")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Mirava.conf"), "w") as f:
        f.write("[General]\nis_firsttime=false\n")


def first_run():
    path = os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirava", "Mirava.conf")
    if os.path.exists(path):
        os.remove(path)


def fake_browser():
    """An xdg-open of the test's own first on the PATH: the web sign-in's address that the
    program opens lands in a file instead of a browser."""
    folder = os.path.join(TMP, "browser")
    os.makedirs(folder, exist_ok=True)
    opened = os.path.join(folder, "opened")
    script = os.path.join(folder, "xdg-open")
    with open(script, "w") as f:
        f.write('#!/bin/sh\necho "$1" >> %s\n' % opened)
    os.chmod(script, 0o755)
    os.environ["PATH"] = folder + os.pathsep + os.environ["PATH"]
    return opened


def wait_opened(opened, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if os.path.exists(opened) and open(opened).read().strip():
            return open(opened).read().split()
        time.sleep(0.1)
    raise AssertionError("the program opened no address in the browser")


class Reader:
    """One running program as the keyboard and the accessibility bus see it."""

    def __init__(self, test, name, *extra):
        self.test = test
        self.program = Program(name, *extra, env=atspi.environment())
        self.keys = None
        self.app = None

    def start(self, log_line):
        self.program.wait_for(log_line, timeout=40)
        self.app = atspi.application(self.program.process.pid)
        self.keys = atspi.Keyboard(self.program.window())
        return self

    def screen(self, name, settle=lambda nodes: True, timeout=30):
        """The tree of screen `name` once it is in place, checked: no control left unnamed."""
        nodes = atspi.wait_screen(self.app, name, timeout=timeout, settle=settle)
        missing = atspi.unnamed(nodes)
        self.test.assertEqual(missing, [], "controls without a name on %r:\n%s" % (name, atspi.describe(nodes)))
        self.test.assertIn(name, atspi.page_names(nodes))
        return nodes

    def focused(self):
        atspi.pump(0.1)
        node = atspi.focused(atspi.read_tree(self.app))
        return (node.role, node.name) if node else None

    def tab_to(self, name, role="push button", limit=40, key="Tab"):
        """Presses Tab until the control `name` has the focus; the names passed on the way."""
        passed = []
        for _ in range(limit):
            self.keys.press(key)
            now = None
            for _ in range(20):
                now = self.focused()
                if now and (not passed or now != passed[-1]):
                    break
            passed.append(now)
            if now == (role, name):
                return passed
        self.test.fail("Tab never reached %s %r; it went through %r" % (role, name, passed))

    def stop(self):
        self.program.stop()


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
        tabs = [n.name for n in atspi.showing(nodes) if n.role == "page tab"]
        self.assertEqual(tabs, ["PEOPLE", "PUBLIC", "PRIVATE"])
        for tab in tabs:
            reader.tab_to(tab, role="page tab")
            reader.keys.press("space")
            reader.screen("Room", settle=lambda n: "Chats" in atspi.page_names(n))
        reader.keys.press("Escape")
        reader.screen("Room", settle=lambda n: "Chats" not in atspi.page_names(n))

    def test_phone_form_and_connection_screen(self):
        no_first_run()
        # The phone form shows where the program runs as a mobile one.
        reader = Reader(self, "a11y-phone", "--mobile=true").start("Auth_Index_View.render: end")
        try:
            reader.screen("Sign in")
            reader.tab_to("Sign in with Phone")
            reader.keys.press("Return")
            reader.screen("Sign in with a phone number")
            reader.keys.press("Escape")
            reader.screen("Sign in", settle=lambda n: "Sign in with a phone number" not in atspi.page_names(n))
        finally:
            reader.stop()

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
