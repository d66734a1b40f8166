"""Two people chat and react in one room: two Mirava processes (streamer, peer 7, in its
own channel; viewer, peer 41, entering it) against one reference server under an X
display of the journey's own.

A public message from each side shows on the other and its checks turn blue at the
author once the other side has it open; a private message shows the unread badge on the
receiver's tile and PEOPLE row, and opening the chat clears it; a like and a photo from
one side play on the other (grabbed while they play); a message with markup and an
address of a counting loopback endpoint renders as its characters with no request to it.

Run by tests/e2e/test_chat.py; with a folder argument the grabs are kept there."""
import http.server
import json
import os
import subprocess
import sys
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import SERVER, TMP  # noqa: E402
from room_journey import CAMERA_BUTTON, PrivateDisplay, User, pixels, shows_test_pattern  # noqa: E402

# Where things are in the 430 x 700 Room page.
CHAT_BUTTON = (92, 654)
LIKE_BUTTON = (197, 654)
PHOTO_BUTTON = (302, 654)
PANEL = (40, 230, 350, 400)              # x, y, w, h of the chats panel as it opens
TABS = {"PEOPLE": (98, 250), "PUBLIC": (215, 250), "PRIVATE": (332, 250)}
INPUT = (180, 609)
SEND = (370, 609)
SECOND_TILE = (85, 245)
SECOND_TILE_CHAT_BADGE = (26, 305)       # the speech bubble in the second tile's badge bar


class Counter(http.server.BaseHTTPRequestHandler):
    """A loopback endpoint that counts what it is asked."""
    requests = []

    def do_GET(self):  # noqa: N802
        Counter.requests.append(self.path)
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.end_headers()

    def log_message(self, *args):
        pass


def start_counter():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Counter)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def type_text(user, text):
    subprocess.run(["xdotool", "type", "--window", user.window(), "--delay", "5", text], check=True)


def say(user, text):
    """Types into the open chat and presses the send mark."""
    user.click(*INPUT)
    type_text(user, text)
    user.click(*SEND)


def near(colour, target, slack):
    return all(abs(a - b) <= slack for a, b in zip(colour, target))


def wait_pixels(user, box, test, name, timeout=20):
    """Waits until some pixel of the box passes `test`; returns the grab."""
    deadline = time.time() + timeout
    path = os.path.join(TMP, name + ".png")
    while time.time() < deadline:
        user.grab(path)
        if any(test(c) for c in pixels(path, box)):
            return path
        time.sleep(0.3)
    raise AssertionError("%s: no matching pixel in %s" % (name, box))


def no_pixels(user, box, test, name):
    path = user.grab(os.path.join(TMP, name + ".png"))
    if any(test(c) for c in pixels(path, box)):
        raise AssertionError("%s: a matching pixel in %s" % (name, box))
    return path


def green_bubble(c):
    # "#015c4b" at 0.7 over the dark panel (text on it is lighter, so no match there).
    return near(c, (9, 78, 71), 18) and c[1] > c[2]


def blue_check(c):
    return near(c, (0x53, 0xbd, 0xeb), 45)


def grey_check(c):
    return near(c, (0x92, 0x92, 0x92), 25)


def messages(peer, cookie_user):
    """The stored messages of a conversation, read at the server as that user."""
    import http.cookiejar
    jar = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
    sign_in = urllib.request.Request(SERVER + "/auth", method="POST",
                                     data=json.dumps({"username": cookie_user, "password": cookie_user}).encode(),
                                     headers={"Content-Type": "application/json"})
    opener.open(sign_in, timeout=10).read()
    with opener.open(SERVER + "/peers/%d/messages" % peer, timeout=10) as response:
        return json.loads(response.read().decode())


def journey(grabs=None, step=print):
    with PrivateDisplay():
        return run_journey(grabs, step)


def run_journey(grabs, step):
    kept = {}
    counter = start_counter()
    port = counter.server_address[1]

    def keep(name, path):
        kept[name] = path
        if grabs:
            target = os.path.join(grabs, name + ".png")
            subprocess.run(["cp", path, target], check=True)
            kept[name] = target

    streamer = User("streamer", "streamer")
    viewer = None
    try:
        streamer.wait_for("Room_Index_View.onActivated:", 40)
        streamer.window()
        viewer = User("viewer", "viewer")
        viewer.wait_for("Room_Index_View.onActivated:", 40)
        viewer.move(440, 0)
        streamer.wait_for("Channel_Peer_View.render: end", 20)
        # Each side has the other's tile: two tiles rendered.
        viewer.wait_count("Channel_Peer_View.render: end", 2, 30)
        streamer.wait_count("Channel_Peer_View.render: end", 2, 30)

        step("both open the chats, PUBLIC")
        for user in (streamer, viewer):
            user.click(*CHAT_BUTTON)
        time.sleep(0.5)
        for user in (streamer, viewer):
            user.click(*TABS["PUBLIC"])
        keep("streamer-panel", streamer.grab(os.path.join(TMP, "streamer-panel.png")))

        step("streamer says hello in public; the viewer has PUBLIC open")
        say(streamer, "hello from the streamer")
        right = (PANEL[0] + 175, PANEL[1] + 45, 170, 60)
        left = (PANEL[0] + 5, PANEL[1] + 45, 170, 60)
        keep("streamer-public", wait_pixels(streamer, right, green_bubble, "streamer-public"))
        keep("streamer-viewed", wait_pixels(streamer, right, blue_check, "streamer-viewed"))
        keep("viewer-public", viewer.grab(os.path.join(TMP, "viewer-public.png")))
        no_pixels(viewer, left, green_bubble, "viewer-public-grey")

        step("viewer answers in public")
        say(viewer, "hello from the viewer")
        second = (PANEL[0] + 175, PANEL[1] + 105, 170, 60)
        keep("viewer-answer", wait_pixels(viewer, second, blue_check, "viewer-answer"))

        step("viewer writes privately: the streamer sees the unread badge")
        viewer.click(*TABS["PEOPLE"])
        time.sleep(0.5)
        # The PEOPLE rows: the viewer's own first, then the streamer.
        viewer.click(PANEL[0] + 175, PANEL[1] + 40 + 15 + 85 + 40)
        time.sleep(0.5)
        keep("viewer-private", viewer.grab(os.path.join(TMP, "viewer-private.png")))
        say(viewer, "psst, streamer")
        badge = (SECOND_TILE_CHAT_BADGE[0] - 12, SECOND_TILE_CHAT_BADGE[1] - 10, 24, 20)
        unread = lambda c: near(c, (0x05, 0xa8, 0x84), 40)
        keep("streamer-unread", wait_pixels(streamer, badge, unread, "streamer-unread"))
        streamer.click(*TABS["PEOPLE"])
        row_badge = (PANEL[0] + 290, PANEL[1] + 40 + 15 + 85 + 5, 50, 25)
        keep("streamer-people", wait_pixels(streamer, row_badge, unread, "streamer-people"))

        step("streamer opens the private chat from the tile's badge: the badge clears")
        streamer.click(*SECOND_TILE_CHAT_BADGE)
        deadline = time.time() + 20
        while True:
            path = streamer.grab(os.path.join(TMP, "streamer-read.png"))
            if not any(unread(c) for c in pixels(path, badge)):
                break
            if time.time() > deadline:
                raise AssertionError("the unread badge stayed")
            time.sleep(0.3)
        keep("streamer-read", path)
        stored = [m for m in messages(41, "streamer") if m["body"] == "psst, streamer"]
        if len(stored) != 1 or stored[0]["status"] != 2:
            raise AssertionError("the private message is not viewed at the server: %r" % stored)

        step("the untrusted text: markup and a counting address, as text, fetched by nobody")
        viewer.click(*TABS["PUBLIC"])
        time.sleep(0.3)
        streamer.click(*TABS["PUBLIC"])
        markup = '<img src="http://127.0.0.1:%d/x"> <b>bold</b>' % port
        say(viewer, markup)
        third = (PANEL[0] + 5, PANEL[1] + 160, 170, 60)
        keep("streamer-markup", wait_pixels(streamer, third, lambda c: near(c, (0xe7, 0xe7, 0xe7), 30), "streamer-markup"))
        time.sleep(1)
        if Counter.requests:
            raise AssertionError("the message made the program fetch %r" % Counter.requests)

        step("streamer likes: the hearts rise at the viewer")
        likes = viewer.count("Channel_Animations_View.setAnimation: like")
        streamer.click(*CHAT_BUTTON)
        viewer.click(*CHAT_BUTTON)
        streamer.click(*LIKE_BUTTON)
        viewer.wait_count("Channel_Animations_View.setAnimation: like", likes + 1, 20)
        red = lambda c: c[0] > 90 and c[0] > c[1] + 60 and c[0] > c[2] + 60
        keep("viewer-hearts", wait_pixels(viewer, (170, 300, 260, 340), red, "viewer-hearts"))

        step("streamer turns the camera on, selects itself and takes a photo: it pops up at the viewer")
        selects = streamer.count("Channel_Peer_View.select: end")
        streamer.click(85, 60)
        streamer.wait_count("Channel_Peer_View.select: end", selects + 1)
        streamer.click(*CAMERA_BUTTON)
        streamer.wait_for("shows video", 20)
        selects = streamer.count("Channel_Peer_View.select: end")
        streamer.click(85, 60)
        streamer.wait_count("Channel_Peer_View.select: end", selects + 1)
        shows_test_pattern(streamer, (25, 45, 120, 64), "streamer-camera")
        streamer.click(*PHOTO_BUTTON)
        viewer.wait_for("Channel_Animations_View.setAnimation: photo for 7", 20)
        viewer.wait_for("Channel_Animation_Photo: shows a photo of", 10)
        time.sleep(1.7)  # grown to its size
        keep("viewer-photo", viewer.grab(os.path.join(TMP, "viewer-photo.png")))
        line = [l for l in viewer.text().splitlines() if "Channel_Animation_Photo: shows a photo of" in l][-1]
        size = line.rsplit(" ", 1)[1]
        if size in ("0x0", "1x1"):
            raise AssertionError("the photo is empty: " + line)
        if Counter.requests:
            raise AssertionError("something fetched %r" % Counter.requests)
        return kept
    finally:
        streamer.stop()
        if viewer:
            viewer.stop()
        counter.shutdown()


if __name__ == "__main__":
    journey(sys.argv[1] if len(sys.argv) > 1 else None)
