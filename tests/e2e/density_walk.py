"""density_walk.py <out-folder>: one program, on the display and with the scaling that the
caller set up, walked through its screens by keyboard (introduction, sign-in, home,
drawer, Search, Settings, Publicities, Room, chats panel). Each screen is grabbed once its
transition has ended (read on the accessibility bus, then two equal grabs in a row) into
<out-folder>/<screen>.png, and <out-folder>/walk.json tells the window's size and every
control's place on each screen.

Run inside a D-Bus session of its own (test_high_density.py starts one per walk): the
accessibility registry hears one program per session."""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
import atspi_reader as atspi  # noqa: E402
from atspi_reader import Reader, fake_browser, first_run, wait_opened  # noqa: E402
from mirava_e2e import http, program_args  # noqa: E402

# The controls whose place is checked against the window's edges (list rows scroll
# inside their list and are cut by it by design).
PLACED = {"push button", "page tab", "text", "check box", "combo box", "slider"}


class Checks:
    """What Reader needs of a test case, raising plain assertions."""

    def assertEqual(self, a, b, message=""):
        if a != b:
            raise AssertionError("%r != %r: %s" % (a, b, message))

    def assertIn(self, a, b, message=""):
        if a not in b:
            raise AssertionError("%r not in %r: %s" % (a, b, message))

    def fail(self, message):
        raise AssertionError(message)


def stable_grab(program, path, timeout=20):
    """A grab once two in a row are the same: nothing moves or loads any more."""
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        program.grab(path)
        pixels = subprocess.run(["convert", path, "rgb:-"], capture_output=True, check=True).stdout
        if pixels == last:
            return path
        last = pixels
        time.sleep(0.3)
    return path


def main(out):
    os.makedirs(out, exist_ok=True)
    first_run()
    opened = fake_browser()
    # No background video on the sign-in page (a media host that refuses): its frames
    # would differ between two grabs of the same screen.
    reader = Reader(Checks(), "density-" + os.path.basename(out), '--json={"res_id":null}',
                    "--media_host=http://127.0.0.1:1")
    reader.start("Onboarding_Index_View.render: end")
    walk = {"screens": {}}
    tiles = lambda nodes: len([n for n in atspi.showing(nodes) if n.role == "list item"]) >= 4

    def keep(label, name, settle=lambda nodes: True):
        nodes = reader.screen(name, settle=settle)
        stable_grab(reader.program, os.path.join(out, label + ".png"))
        frame = [n for n in nodes if n.role == "frame"][0]
        walk["screens"][label] = {"frame": frame.extents,
                                  "controls": [(n.role, n.name, n.extents) for n in atspi.showing(nodes) if n.role in PLACED]}

    try:
        walk["size"] = reader.program.size()
        keep("introduction", "Introduction")
        reader.tab_to("Start now")
        reader.keys.press("Return")
        reader.program.wait_for("Auth_Index_View.render: end")
        keep("sign-in", "Sign in")
        reader.tab_to("Sign in as Anonymous")
        reader.keys.press("Return")
        wait_opened(opened)
        token = http("POST", "/auth/web-token", {"network": "anonymous"})["token"]
        subprocess.run(program_args("mirava://auth/" + token), capture_output=True, timeout=30, check=True)
        reader.program.wait_for("Auth_Index_View.onSignedIn: end")
        keep("home", "Home", settle=tiles)
        reader.tab_to("Menu")
        reader.keys.press("Return")
        keep("drawer", "Home", settle=lambda n: "Menu" in atspi.page_names(n))
        reader.keys.press("Escape")
        reader.screen("Home", settle=lambda n: "Menu" not in atspi.page_names(n))
        reader.tab_to("Search settings")
        reader.keys.press("Return")
        keep("search", "Search settings")
        reader.keys.press("Escape")
        reader.screen("Home", settle=tiles)
        for entry, screen, label in (("Settings", "Settings", "settings"), ("Upload Video", "Publicities", "publicities")):
            reader.tab_to("Menu")
            reader.keys.press("Return")
            reader.screen("Home", settle=lambda n: "Menu" in atspi.page_names(n))
            reader.tab_to(entry, key="Down")
            reader.keys.press("Return")
            keep(label, screen)
            reader.keys.press("Escape")
            reader.screen("Home", settle=tiles)
        nodes = reader.screen("Home", settle=tiles)
        first = [n.name for n in atspi.showing(nodes) if n.role == "list item"][0]
        reader.tab_to(first, role="list item")
        reader.keys.press("Return")
        reader.program.wait_for("Room_Index_View.render: end")
        keep("room", "Room", settle=lambda n: any(x.name == "Share screen" for x in atspi.showing(n)))
        reader.tab_to("Chats")
        reader.keys.press("Return")
        keep("chats", "Room", settle=lambda n: "Chats" in atspi.page_names(n))
    finally:
        reader.stop()
        with open(os.path.join(out, "walk.json"), "w") as f:
            json.dump(walk, f, indent=1)


if __name__ == "__main__":
    main(sys.argv[1])
