"""End to end on a high-density screen: the program walked through its screens (see
density_walk.py) on a 1200 x 1600 Xvfb screen three times: at scale 1, with
QT_SCALE_FACTOR=2 and with Xft.dpi 192. At both doublings the window is twice as large
in device pixels, every control lies inside the window on every screen, and each
screen's grab, brought back to half its size, is the scale-1 grab: nothing is cut at the
window's edges, moved or left at its old size. Pictures are drawn from device-pixel
sources (the "@2x" files, source sizes from the pixel ratio), so they stay sharp."""
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import TMP, private_display  # noqa: E402

display = None
HERE = os.path.dirname(os.path.abspath(__file__))
# name, extra environment, Xft.dpi on the screen (None: not set)
MODES = [("scale1", {}, None), ("scale2", {"QT_SCALE_FACTOR": "2"}, None), ("xft192", {}, 192)]
SCREENS = ["introduction", "sign-in", "home", "drawer", "search", "settings", "publicities", "room", "chats"]
# How far a halved doubled grab may lie from the scale-1 grab (normalised RMSE, see
# difference()): seen up to 0.016; a panel moved by 10 px gives 0.09.
MAX_DIFFERENCE = 0.04
walks = {}


def set_xft_dpi(dpi):
    if dpi is None:
        subprocess.run(["xprop", "-root", "-remove", "RESOURCE_MANAGER"], check=False)
    else:
        subprocess.run(["xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                        "Xft.dpi:\t%d\n" % dpi], check=True)


def setUpModule():
    global display
    display = private_display("1200x1600", keep_properties=True)
    for name, env, dpi in MODES:
        set_xft_dpi(dpi)
        out = os.path.join(TMP, "density", name)
        # A D-Bus session of the walk's own (the accessibility registry hears one program
        # per session) with an unlocked keyring, as tests/support/isolate gives: the
        # sign-in stores its password there, and a locked one would prompt.
        walk = [sys.executable, os.path.join(HERE, "density_walk.py"), out]
        unlocked = "echo -n mirava-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec \"$@\""
        done = subprocess.run(["dbus-run-session", "--", "sh", "-c", unlocked, "sh"] + walk,
                              env=dict(os.environ, **env), capture_output=True, text=True, timeout=400)
        set_xft_dpi(None)
        if done.returncode != 0:
            raise AssertionError("the %s walk failed:\n%s\n%s" % (name, done.stdout[-3000:], done.stderr[-3000:]))
        with open(os.path.join(out, "walk.json")) as f:
            walks[name] = dict(json.load(f), folder=out)


def tearDownModule():
    display.terminate()
    display.wait(10)


def difference(doubled, single):
    """Normalised RMSE between the doubled grab halved and the single grab, both softened
    a little: the strokes of text, rasterised anew at each size (and hinted otherwise
    where the X resources are set), then count for little; a panel cut or moved by a few
    pixels still counts in full (10 px: 0.09)."""
    halved = doubled[:-4] + "-halved.png"
    softened = single[:-4] + "-softened.png"
    subprocess.run(["convert", doubled, "-resize", "50%", "-blur", "0x2", halved], check=True)
    subprocess.run(["convert", single, "-blur", "0x2", softened], check=True)
    out = subprocess.run(["compare", "-metric", "RMSE", halved, softened, "null:"], capture_output=True, text=True)
    return float(out.stderr.split("(")[1].split(")")[0])


class HighDensity(unittest.TestCase):
    def test_window_doubles(self):
        self.assertEqual(walks["scale1"]["size"], "430x700")
        for name in ("scale2", "xft192"):
            self.assertEqual(walks[name]["size"], "860x1400", name)

    def test_every_control_inside_the_window(self):
        for name in walks:
            for screen in SCREENS:
                with self.subTest(mode=name, screen=screen):
                    place = walks[name]["screens"][screen]
                    width, height = place["frame"][2], place["frame"][3]
                    outside = [c for c in place["controls"]
                               if c[2][0] < 0 or c[2][1] < 0 or c[2][0] + c[2][2] > width or c[2][1] + c[2][3] > height]
                    self.assertEqual(outside, [], "controls cut at the window's edges")

    def test_doubled_screens_match_scale_one(self):
        for name in ("scale2", "xft192"):
            for screen in SCREENS:
                with self.subTest(mode=name, screen=screen):
                    seen = difference(os.path.join(walks[name]["folder"], screen + ".png"),
                                      os.path.join(walks["scale1"]["folder"], screen + ".png"))
                    print("%s %s: %.4f" % (name, screen, seen))
                    self.assertLess(seen, MAX_DIFFERENCE)


if __name__ == "__main__":
    unittest.main(verbosity=2)
