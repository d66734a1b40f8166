"""End to end: a channel's owner uploads a short video as a new promotional item, and a
viewer who signs in afterwards swipes the Room's main area to it and sees it play.

`streamer` (peer 7, which already has two items) stays on the home grid, opens "Upload
Video" from the drawer, adds an item with the plus button, taps the item's file box and
picks the clip in the file dialog by typing its path into the dialog's path field (the
dialog's own way of naming a file; its file list is not driven by clicks), and closes the
page. The server then holds the item with priority 1 and the clip's bytes as its media,
and lists it among the items that rooms play. `viewer` then signs in, enters channel 7
and swipes up through the main area until the item is shown: the clip's colour fills it."""
import hashlib
import http.cookiejar
import json
import os
import subprocess
import sys
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import SERVER, TMP  # noqa: E402
from room_journey import MAIN_AREA, PrivateDisplay, User  # noqa: E402

YELLOW = (255, 255, 0)
BLUE = (0, 0, 255)
# Where things are in the 430 x 700 window.
DRAWER_BUTTON = (32, 25)
UPLOAD_VIDEO_ENTRY = (120, 150 + 15 + 2 * 41 + 20)   # third drawer entry
PLUS_BUTTON = (391, 656)
CLOSE_MARK = (17, 25)
# The drawer's panel covers these points once open.
DRAWER_PANEL = [(100, 450), (250, 600)]
SHADED_HEADER = (400, 25)
# In the file dialog's window: the path field of its title bar.
DIALOG_PATH_FIELD = (230, 23)
SWIPE_X, SWIPE_FROM, SWIPE_TO = 300, 560, 260    # right of the tiles, above the control bar


def file_box(n):
    """The centre of the file box of the n-th item (from 0) of the unscrolled list."""
    return (202, 50 + 5 + n * (220 + 5) + 5 + 74)


STARTED = time.time()


def step(text):
    print("%5.1f s  %s" % (time.time() - STARTED, text), flush=True)


def make_clip(path):
    """Two seconds of a blue ball moving over yellow, in the container and codec that users
    upload: the yellow tells the clip from the sample items, the ball that it plays."""
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=30", "pattern=ball",
                    "background-color=0xffffff00", "foreground-color=0xff0000ff", "!", "video/x-raw,width=320,height=240,framerate=15/1", "!",
                    "x264enc", "speed-preset=ultrafast", "!", "video/x-h264,profile=baseline", "!",
                    "mp4mux", "!", "filesink", "location=" + path], check=True, timeout=60)
    with open(path, "rb") as f:
        return f.read()


class Session:
    """The server as one signed-in user sees it."""

    def __init__(self, username):
        self.opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))
        self.get("/auth", {"username": username, "password": username})

    def get(self, path, body=None, raw=False):
        request = urllib.request.Request(SERVER + path, method="GET" if body is None else "POST",
                                         data=None if body is None else json.dumps(body).encode(),
                                         headers={"Content-Type": "application/json", "Accept": "application/json"})
        if raw:
            request.remove_header("Accept")
        with self.opener.open(request, timeout=10) as response:
            data = response.read()
            return data if raw else json.loads(data.decode() or "null")


def near(seen, colour, slack=60):
    return all(abs(a - b) <= slack for a, b in zip(seen, colour))


class Grab:
    """One grab of a program's window, its pixels read at once (as a PPM picture)."""

    def __init__(self, user, name):
        self.path = user.grab(os.path.join(TMP, name + ".png"))
        data = subprocess.run(["convert", self.path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
        magic, width, height, _, self.data = data.split(maxsplit=4)
        self.width, self.height = int(width), int(height)

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def box(self, box):
        x0, y0, w, h = box
        return [self.at(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]

    def shows(self, points, colour, slack=8):
        return all(near(self.at(x, y), colour, slack) for x, y in points)


def frame_of(grab, box):
    """The yellow share of the box and the centre of its blue pixels (None without any)."""
    x0, y0, w, _ = box
    found = grab.box(box)
    yellow = sum(near(seen, YELLOW) for seen in found) / len(found)
    blue = [(i % w, i // w) for i, seen in enumerate(found) if near(seen, BLUE)]
    centre = None
    if len(blue) > 50:
        centre = (x0 + sum(x for x, _ in blue) / len(blue), y0 + sum(y for _, y in blue) / len(blue))
    return yellow, centre


def wait_until(check, what, timeout=20):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + (what() if callable(what) else what))


def other_window(user, main):
    """A visible window of the program besides its main one (the file dialog), or None."""
    for pid in user.pids():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                               capture_output=True, text=True).stdout.split()
        others = [w for w in found if w != main]
        if others:
            return others[-1]
    return None


def page_shown(user):
    """The items page is on top: the ring of its plus black, white above it (not shaded by the
    closing drawer)."""
    grab = Grab(user, "owner-page")
    return (grab.shows([(PLUS_BUTTON[0] - 12, PLUS_BUTTON[1] - 10)], (0, 0, 0))
            and grab.shows([(PLUS_BUTTON[0] + 24, PLUS_BUTTON[1] - 56)], (255, 255, 255)))


def drawer_open(user):
    """The drawer's white panel covers the grid, and the home's header beside it is shaded
    (a tile is white too until its picture has come)."""
    grab = Grab(user, "owner-drawer")
    return grab.shows(DRAWER_PANEL, (255, 255, 255)) and grab.shows([SHADED_HEADER], (148, 148, 148), slack=40)


def drag(window, x, y1, y2):
    subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y1), "mousedown", "1"], check=True)
    for i in range(1, 11):
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y1 + (y2 - y1) * i // 10)],
                       check=True)
    subprocess.run(["xdotool", "mouseup", "1"], check=True)


class PublicityJourney(unittest.TestCase):
    def test_uploaded_video_plays_in_a_later_viewers_main_area(self):
        clip_path = os.path.join(TMP, "journey-clip.mp4")
        clip = make_clip(clip_path)
        streamer = Session("streamer")
        before = {p["id"] for p in streamer.get("/publicities")}
        with PrivateDisplay():
            owner = User("streamer", "streamer", '--json={"res_id":null}')
            viewer = None
            try:
                item = self.upload(owner, clip_path, before)
                self.check_at_server(streamer, item, clip)
                owner.stop()
                step("viewer: signs in and enters channel 7")
                viewer = User("viewer", "viewer")
                self.see_it_play(viewer, item)
            finally:
                owner.stop()
                if viewer:
                    viewer.stop()

    def upload(self, owner, clip_path, before):
        step("streamer: signs in, stays on the home grid")
        owner.wait_for("Home_Shelf_View.render: end", 40)
        owner.wait_count("Publicity_Item_View.render: end", len(before), 30)
        main = owner.window()
        owner.click_until(*DRAWER_BUTTON, taken=lambda: drawer_open(owner), still_there=lambda: True)
        owner.click_until(*UPLOAD_VIDEO_ENTRY, taken=lambda: "Publicities_Index_View.show: end" in owner.text(),
                          still_there=lambda: drawer_open(owner))
        # Once the drawer has gone and the page is drawn, the plus takes clicks. Taken when
        # the plus is heard; a second click would add a second item.
        wait_until(lambda: page_shown(owner), "the page of the user's items")
        owner.click_until(*PLUS_BUTTON, taken=lambda: "Publicities_Index_View.plus:\n" in owner.text(),
                          still_there=lambda: True)
        owner.wait_for("Publicities_Index_View.plus: end", 20)
        owner.wait_count("Publicity_Item_View.render: end", len(before) + 1, 20)
        added = wait_until(lambda: [i for i in Session("streamer").get("/publicities") if i["id"] not in before],
                           "the new item at the server")
        self.assertEqual(len(added), 1, added)
        item = added[0]
        self.assertEqual(item["comment"], "Auto")

        step("streamer: picks the clip for item %d" % item["id"])
        # The new item's file box opens the file dialog; the clip's path goes into its path
        # field. A dialog just mapped may not take keys yet: typed again while it stays.
        box = file_box(len(before))
        self.assertLess(box[1], PLUS_BUTTON[1] - 30, "the new item's file box is on screen")
        owner.click_until(*box, taken=lambda: other_window(owner, main) is not None, still_there=lambda: True)
        for attempt in range(3):
            dialog = other_window(owner, main)
            if dialog is None or "Field_Record_View.file.change:" in owner.text():
                break
            subprocess.run(["xdotool", "windowfocus", dialog], check=False)
            subprocess.run(["xdotool", "mousemove", "--window", dialog, *map(str, DIALOG_PATH_FIELD), "click", "1"],
                           check=True)
            subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
            subprocess.run(["xdotool", "type", "--delay", "5", clip_path], check=True)
            subprocess.run(["xdotool", "key", "Return"], check=True)
            deadline = time.time() + 10
            while time.time() < deadline and "Field_Record_View.file.change:" not in owner.text():
                time.sleep(0.2)
        owner.wait_for("Field_Record_View.file.startUpload: end", 30)
        owner.grab(os.path.join(TMP, "owner-uploaded.png"))

        step("streamer: closes the page")
        # "X" stores the item with its file at priority 1.
        owner.click_until(*CLOSE_MARK, taken=lambda: "Publicities_Index_View.close: end" in owner.text(),
                          still_there=lambda: True)
        wait_until(lambda: [i for i in Session("streamer").get("/publicities")
                            if i["id"] == item["id"] and i["priority"] == 1], "priority 1 at the server")
        return item

    def check_at_server(self, streamer, item, clip):
        record = streamer.get("/attachment?name=publicity.%d&res_model=res.partner&res_id=7" % item["id"])
        self.assertTrue(record["mimetype"].startswith("video/"), record)
        stored = streamer.get("/attachment/%d" % record["id"], raw=True)
        self.assertEqual(hashlib.sha256(stored).hexdigest(), hashlib.sha256(clip).hexdigest(), "the clip's bytes")
        playable = [p["id"] for p in streamer.get("/room/channel/publicities")]
        self.assertIn(item["id"], playable, "the rooms play it")

    def see_it_play(self, viewer, item):
        viewer.wait_for("Room_Index_View.onActivated:", 40)
        window = viewer.window()
        shown = "Channel_Publicities_View.onPublicity: item %d shown" % item["id"]
        swipes = 0
        step("viewer: in the Room, swipes up to item %d" % item["id"])
        # The new item is the last one the rooms play, and a swipe past the last does
        # nothing; so a swipe that shows nothing new in a while (one during the Room's entry
        # transition is not taken) is simply repeated.
        while shown not in viewer.text():
            self.assertLess(swipes, 20, "the item never came up:\n" + viewer.text()[-4000:])
            count = viewer.count("Channel_Publicities_View.onPublicity: item")
            drag(window, SWIPE_X, SWIPE_FROM, SWIPE_TO)
            swipes += 1
            patience = time.time() + 5
            while (time.time() < patience and shown not in viewer.text()
                   and viewer.count("Channel_Publicities_View.onPublicity: item") == count):
                time.sleep(0.1)
        # The clip fills the main area, and its ball moves: two grabs show it in two places.
        path = os.path.join(TMP, "viewer-main-area.png")
        seen = []
        step("viewer: item %d shown after %d swipes" % (item["id"], swipes))

        def playing():
            yellow, centre = frame_of(Grab(viewer, "viewer-main-area"), MAIN_AREA)
            if yellow < 0.7 or centre is None:
                return False
            seen.append(centre)
            return any(abs(a[0] - centre[0]) + abs(a[1] - centre[1]) > 10 for a in seen)
        wait_until(playing, lambda: "the clip playing in the main area (%s, ball at %s)" % (path, seen), 30)
        step("viewer: the clip plays, its ball at %s" % seen)


if __name__ == "__main__":
    unittest.main(verbosity=2)
