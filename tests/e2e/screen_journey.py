"""Every screen forward and back, as a new user meets them: the introduction, the sign-in
page, a web sign-in, the start-up channel's Room and its "X", a tile's Room and back, each
drawer entry and back, the Search settings and back, "Sign Out" to the sign-in page, and a
new sign-in. After each step the screen is read once its transition has ended: the page
that should be on top is on screen, wholly inside the window.

The steps are one table of names; `walk` performs them with the pointer. A walk with the
keyboard gives the same steps other actions (`act`) and reads the same screens.

Run by tests/e2e/test_screen_journey.py."""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import SCREENS, http, program_args  # noqa: E402


def drawer_row(index):
    """The middle of the drawer's row: My channel, Settings, Upload Video, Sign Out."""
    return 120, 150 + 15 + index * 41 + 20


CLOSE_ROOM = (17, 20)      # the Room's "X"
CLOSE_PAGE = (22, 25)      # the "X" of Settings, Upload Video and the Search settings
MENU = (32, 25)            # the home header's menu glyph
SEARCH_SETTINGS = (310, 25)
FIRST_TILE = (110, 130)
START_NOW = (215, 630)

# (step, pointer action, the screen of SCREENS that is then on screen). An action is a
# point to click, "sign in" (a web sign-in's address handed to the running program), or
# None (the program's start).
STEPS = [
    ("start", None, "introduction"),
    ("start now", START_NOW, "sign-in"),
    ("sign in", "sign in", "room"),  # the home opens the start-up channel's Room at once
    ("close the start-up room", CLOSE_ROOM, "home"),
    ("open a tile's room", FIRST_TILE, "room"),
    ("close the tile's room", CLOSE_ROOM, "home"),
    ("open the drawer for my channel", MENU, "drawer"),
    ("my channel", drawer_row(0), "room"),
    ("close my channel", CLOSE_ROOM, "home"),
    ("open the drawer for settings", MENU, "drawer"),
    ("settings", drawer_row(1), "settings"),
    ("close settings", CLOSE_PAGE, "home"),
    ("open the drawer for upload video", MENU, "drawer"),
    ("upload video", drawer_row(2), "upload"),
    ("close upload video", CLOSE_PAGE, "home"),
    ("search settings", SEARCH_SETTINGS, "search"),
    ("close search settings", CLOSE_PAGE, "home"),
    ("open the drawer for sign out", MENU, "drawer"),
    ("sign out", drawer_row(3), "sign-in"),
    ("sign in again", "sign in", "room"),
    ("close the start-up room again", CLOSE_ROOM, "home"),
]


def sign_in(program):
    """What the browser does after a web sign-in: a new start with the mirava:// address,
    which hands it to the running program."""
    token = http("POST", "/auth/web-token", {"network": "google"})["token"]
    second = subprocess.run(program_args("mirava://auth/" + token), capture_output=True, text=True, timeout=30)
    if second.returncode != 0:
        raise AssertionError("the address was not handed over: " + second.stdout + second.stderr)


def pointer(program, action, before, after, name, mark):
    """Performs one step's action with the pointer. A click that shows no effect while the
    screen before is still wholly there is repeated (a window just mapped on a loaded
    machine may drop it)."""
    if action is None:
        return
    if action == "sign in":
        sign_in(program)
        return
    page, probes = SCREENS[after]
    old_page, old_probes = SCREENS[before]
    try:
        program.click_until(*action, patience=5,
                            taken=lambda: program.arrived(page, probes, name, mark)[0],
                            still_there=lambda: program.arrived(old_page, old_probes, name + "-before")[0])
    except AssertionError:
        pass  # the reading of the screen that follows says what is on screen instead


def walk(program, steps=STEPS, act=pointer, grabs=None, say=print):
    """Walks the steps; raises AssertionError at the first screen that is not on screen.
    Returns the grab of each step by name; with `grabs`, they are copied to that folder."""
    kept = {}
    before = None
    for number, (name, action, screen) in enumerate(steps):
        grab_name = "%02d-%s" % (number, name.replace(" ", "-").replace("'", ""))
        say("%s -> %s" % (name, screen))
        mark = len(program.text())
        act(program, action, before, screen, grab_name, mark)
        # The screen's page is logged after the action (the first one with the start).
        path = program.shows_screen(screen, grab_name, since=mark if action else 0)
        if grabs:
            os.makedirs(grabs, exist_ok=True)
            path = shutil.copy(path, os.path.join(grabs, grab_name + ".png"))
        kept[name] = path
        before = screen
    return kept
