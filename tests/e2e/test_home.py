"""End to end: the real program under X signs in with res_id null and stays on the home
grid; the tiles show the channels' pictures; scrolling to the end loads the next page; the
Search settings open and close; "Sign Out" and a new sign-in give one fresh home, with no
warnings about destroyed objects in the log; a tap on a tile asks for the channel's room."""
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import TMP, Program, coloured, http, pixel, program_args, setUpModule, tearDownModule  # noqa: E402,F401


# The top colours of the sample channel pictures (server/sample/media.js).
PALETTE = [(0x33, 0x66, 0x99), (0x99, 0x33, 0x66), (0x2e, 0x8b, 0x57), (0xb8, 0x86, 0x0b),
           (0x6a, 0x5a, 0xcd), (0xc0, 0x39, 0x2b), (0x16, 0xa0, 0x85), (0x8e, 0x44, 0xad)]
# Just inside the top-left corner of the first six tiles (two columns, 150 px rows).
TILE_CORNERS = [(x, y) for y in (64, 214, 364) for x in (18, 223)]
DESTROYED = ("TypeError", "Cannot read property", "of null", "destroyed", "deleted object")


def is_picture(colour):
    return any(all(abs(a - b) <= 30 for a, b in zip(colour, p)) for p in PALETTE)


def no_first_run():
    folder = os.path.join(os.environ["XDG_CONFIG_HOME"], "Mirava")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Mirava.conf"), "w") as f:
        f.write("[General]\nis_firsttime=false\n")


class Home(unittest.TestCase):
    def pictures_shown(self, program, name, timeout=15):
        deadline = time.time() + timeout
        shown = []
        while time.time() < deadline:
            png = program.grab(os.path.join(TMP, name + ".png"))
            shown = [is_picture(pixel(png, x, y)) for x, y in TILE_CORNERS]
            if sum(shown) >= 5:
                return True
            time.sleep(0.3)
        print("%s: tiles with a picture: %s" % (name, shown))
        return False

    def drag(self, program, x, y1, y2):
        window = program.window()
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y1), "mousedown", "1"], check=True)
        for step in range(1, 11):
            y = y1 + (y2 - y1) * step // 10
            subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y)], check=True)
            time.sleep(0.02)
        subprocess.run(["xdotool", "mouseup", "1"], check=True)

    def test_grid_scrolling_sign_out_and_a_tap(self):
        no_first_run()
        program = Program("home", "--username=viewer", "--password=viewer", '--json={"res_id":null}')
        try:
            program.wait_for("Home_Index_View.render: end")
            program.wait_for("Home_Shelf_View.render: end")
            self.assertTrue(self.pictures_shown(program, "home-grid"), "the grid shows the channels' pictures")
            # The first tile's picture (from 12, 57) is masked to rounded corners: its corner
            # pixel shows the white frame, a few pixels in the picture.
            png = os.path.join(TMP, "home-grid.png")
            self.assertGreater(min(pixel(png, 12, 57)), 200, "the picture's corner is rounded off")
            self.assertTrue(coloured(pixel(png, 20, 60)), "inside the corner is the picture")
            self.assertNotIn("Room_Index_View", program.text(), "res_id null keeps the grid on screen")
            self.assertNotIn(".room:", program.text())

            # Drag the grid up until it rests at its end: the next page is asked for once.
            for _ in range(6):
                if "Home_Search_Collection.nextPage: page 1" in program.text():
                    break
                self.drag(program, 215, 600, 120)
                time.sleep(0.8)
            program.wait_for("Home_Search_Collection.nextPage: page 1")
            self.assertEqual(program.text().count("Home_Search_Collection.nextPage: page 1"), 1)
            program.grab(os.path.join(TMP, "home-scrolled.png"))

            # The Search settings open from the box's button and close with "X"; each screen
            # is read once its transition has ended.
            mark = len(program.text())
            program.click(310, 25)
            program.wait_for("Search_Index_View.render: end")
            program.shows_screen("search", "search-settings", since=mark)
            mark = len(program.text())
            program.click(22, 25)
            program.wait_for("Search_Index_View.close: end")
            program.shows_screen("home", "search-closed", since=mark)

            # Sign Out from the drawer, then a new sign-in through a web token.
            program.click(32, 25)
            program.shows_screen("drawer", "home-drawer")
            mark = len(program.text())
            program.click(120, 150 + 15 + 3 * 41 + 20)
            program.wait_for("Auth_Index_View.logout: end")
            program.shows_screen("sign-in", "signed-out", since=mark)
            token = http("POST", "/auth/web-token", {"network": "google"})["token"]
            mark = len(program.text())
            second = subprocess.run(program_args("mirava://auth/" + token), capture_output=True, text=True, timeout=30)
            self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
            deadline = time.time() + 20
            while time.time() < deadline and "Home_Index_View.render: end" not in program.text()[mark:]:
                time.sleep(0.2)
            after = program.text()[mark:]
            self.assertEqual(after.count("Home_Index_View.render: end"), 1, "one new home")
            self.assertTrue(self.pictures_shown(program, "home-again"), "the new home fills its grid")
            log = program.text()
            for needle in DESTROYED:
                self.assertNotIn(needle, log, "no warning about destroyed objects")

            # A tap on a tile asks the registry for the channel's room (a tap while the grid
            # still glides only stops it, so tap again until it is heard).
            deadline = time.time() + 15
            while time.time() < deadline and not any(
                    needle in program.text() for needle in ("Room_Index_View.render", "Home_Shelf_Item.room:")):
                program.click(110, 130)
                time.sleep(1.5)
            self.assertTrue(any(needle in program.text() for needle in ("Room_Index_View.render", "Home_Shelf_Item.room:")),
                            program.text()[-2000:])
        finally:
            program.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
