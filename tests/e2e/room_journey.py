"""Two people see each other live: two Mirava processes, each with a home and a keyring
of its own, against one reference server under one X display.

`streamer` (peer 7) opens its own channel and turns the camera on (the backend's test
pattern); `viewer` opens channel 7, its tile for the streamer plays the picture, a tap
puts it full size in the main area; the camera turned off empties the tile again; the
streamer leaving removes its tile; closing the Room keeps only the viewer's own peer.

Run by tests/e2e/test_room.py, and by scripts/demo-room, which keeps the grabs."""
import http.cookiejar
import json
import os
import subprocess
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import BIN, SERVER, TMP, Program  # noqa: E402

# Where things are in the 430 x 700 Room page.
CAMERA_BUTTON = (162, 654)
CLOSE_MARK = (17, 20)
OWN_TILE = (85, 60)              # the first tile: the user's own
SECOND_TILE = (85, 245)          # the second tile: the channel at the viewer
SECOND_TILE_FRAME = (25, 208, 120, 64)   # x, y, w, h inside the tile's video frame
MAIN_AREA = (200, 340, 200, 240)         # away from the tiles and the control bar


class User(Program):
    """A Mirava with its own home, settings (first run done) and unlocked keyring."""

    def __init__(self, name, password, *extra):
        home = os.path.join(TMP, name, "home")
        os.makedirs(os.path.join(home, ".config", "Mirava"), exist_ok=True)
        with open(os.path.join(home, ".config", "Mirava", "Mirava.conf"), "w") as f:
            f.write("[General]\nis_firsttime=false\n")
        run = os.path.join(TMP, name, "run")
        os.makedirs(run, mode=0o700, exist_ok=True)
        env = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
               "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
               "XDG_CACHE_HOME": os.path.join(home, ".cache"), "XDG_RUNTIME_DIR": run,
               "MIRAVA_CAPTURE_SOURCE": "test"}
        self.log_path = os.path.join(TMP, name + ".log")
        self.log = open(self.log_path, "w")
        command = ["dbus-run-session", "--", "sh", "-c",
                   'echo -n mirava | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; exec "$@"',
                   "sh", BIN, "--url=" + SERVER, "--media_host=" + SERVER,
                   "--amplitude_url=" + SERVER + "/2/httpapi", "--ga_collect_url=" + SERVER + "/mp/collect",
                   "--username=" + name, "--password=" + password, *extra]
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, **env))
        self.mirava_pid = None

    def window(self, timeout=20):
        # The program runs under dbus-run-session and sh: find its window by its own pid.
        deadline = time.time() + timeout
        while time.time() < deadline:
            for pid in self.pids():
                found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                       capture_output=True, text=True).stdout.split()
                if found:
                    return found[-1]
            time.sleep(0.2)
        raise AssertionError("no window of %s appeared" % self.log_path)

    def pids(self):
        out = subprocess.run(["ps", "-o", "pid=,ppid=,comm="], capture_output=True, text=True).stdout
        children = {}
        for line in out.splitlines():
            pid, ppid, comm = line.split(None, 2)
            children.setdefault(int(ppid), []).append((int(pid), comm.strip()))
        found, todo = [], [self.process.pid]
        while todo:
            for pid, comm in children.get(todo.pop(), []):
                todo.append(pid)
                if comm == "Mirava":
                    found.append(pid)
        return found

    def stop(self):
        # The program first (its wrappers do not pass the signal on), then the wrappers.
        for pid in self.pids():
            try:
                os.kill(pid, 15)
            except ProcessLookupError:
                pass
        deadline = time.time() + 10
        while self.pids() and time.time() < deadline:
            time.sleep(0.1)
        for pid in self.pids():
            os.kill(pid, 9)
        Program.stop(self)

    def count(self, needle):
        return self.text().count(needle)

    def wait_count(self, needle, n, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.count(needle) >= n:
                return
            time.sleep(0.1)
        raise AssertionError("%r not %d times in %s:\n%s" % (needle, n, self.log_path, self.text()[-4000:]))

    def press_camera(self):
        """One press of the camera button that the Room took: a window that has just
        come up on a loaded machine may drop a click, and a second press taken would
        cycle the camera on to the next one or off."""
        pressed = self.count("Room_Channel_View.camera: end")
        self.click_until(*CAMERA_BUTTON, taken=lambda: self.count("Room_Channel_View.camera: end") > pressed,
                         still_there=lambda: True)

    def select_own_tile(self):
        """One tap on the own tile that the Room took: the camera acts only while the own
        peer is selected, and every peer the server announces becomes the selected one."""
        selects = self.count("Channel_Peer_View.select: end")
        self.click_until(*OWN_TILE, taken=lambda: self.count("Channel_Peer_View.select: end") > selects,
                         still_there=lambda: True)

    def alive(self):
        return bool(self.pids())

    def move(self, x, y):
        subprocess.run(["xdotool", "windowmove", self.window(), str(x), str(y)], check=True)


class PrivateDisplay:
    """An X server of the journey's own: tests run in parallel under one shared display,
    and clicks must land on this journey's windows only."""

    def __enter__(self):
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                        "-nolisten", "tcp"], pass_fds=(write,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.saved = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + number
        return self

    def __exit__(self, *exc):
        if self.saved is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.saved
        self.server.terminate()
        self.server.wait(10)


def pixels(png, box):
    """The (r, g, b) triples of a box (x, y, w, h) of a picture."""
    x, y, w, h = box
    out = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (w, h, x, y), "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    found = []
    for line in out.splitlines()[1:]:
        values = line.split("(")[1].split(")")[0].split(",")
        found.append(tuple(int(float(v)) for v in values[:3]))
    return found


def hues(colours):
    """How many of the six colour-bar hues make at least 2 % of the strongly coloured
    pixels: the test pattern shows five or six, a photo or a gradient one or two."""
    buckets = [0] * 6
    for r, g, b in colours:
        high, low = max(r, g, b), min(r, g, b)
        if high - low < 110:
            continue
        if high == r:
            hue = ((g - b) / (high - low)) % 6
        elif high == g:
            hue = (b - r) / (high - low) + 2
        else:
            hue = (r - g) / (high - low) + 4
        buckets[int(round(hue)) % 6] += 1
    return sum(1 for n in buckets if n >= 0.02 * len(colours))


def shows_test_pattern(user, box, name, want=True, timeout=30):
    """Waits until the box shows the colour bars (or, with want False, no longer does)."""
    deadline = time.time() + timeout
    path = os.path.join(TMP, name + ".png")
    seen = None
    while time.time() < deadline:
        user.grab(path)
        seen = hues(pixels(path, box))
        if (seen >= 4) == want:
            return path
        time.sleep(0.3)
    raise AssertionError("%s: %d hues in %s, %s the test pattern" % (name, seen, box, "not" if want else "still"))


def server_status(peer):
    """The peer's status as the server keeps it, read as a signed-in guest."""
    jar = http.cookiejar.CookieJar()
    opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))
    sign_in = urllib.request.Request(SERVER + "/auth", method="POST",
                                     data=json.dumps({"username": "guest", "password": "guest"}).encode(),
                                     headers={"Content-Type": "application/json"})
    opener.open(sign_in, timeout=10).read()
    with opener.open(SERVER + "/peers/%d" % peer, timeout=10) as response:
        return json.loads(response.read().decode()).get("status")


def wait_status(peer, status, timeout=15):
    deadline = time.time() + timeout
    seen = None
    while time.time() < deadline:
        seen = server_status(peer)
        if seen == status:
            return
        time.sleep(0.3)
    raise AssertionError("peer %d is %r at the server, not %r" % (peer, seen, status))


def journey(grabs=None, step=print):
    """Runs the whole journey; raises AssertionError at the first thing that fails.
    Returns the grabs by name; with `grabs`, they are copied into that folder."""
    with PrivateDisplay():
        return run_journey(grabs, step)


def run_journey(grabs, step):
    kept = {}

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
        step("streamer: in its own channel, camera on")
        streamer.press_camera()
        streamer.wait_for("shows video", 20)
        wait_status(7, "stream")
        keep("streamer-camera", shows_test_pattern(streamer, (25, 45, 120, 64), "streamer-camera"))

        step("viewer: opens channel 7")
        viewer = User("viewer", "viewer")
        viewer.wait_for("Room_Index_View.onActivated:", 40)
        viewer.move(440, 0)
        viewer.wait_for("Dialer_Record_Model.call: 7", 30)
        viewer.wait_for("shows video", 30)
        keep("viewer-tile", shows_test_pattern(viewer, SECOND_TILE_FRAME, "viewer-tile"))

        step("viewer: taps the streamer's tile")
        viewer.click(*SECOND_TILE)
        keep("viewer-main", shows_test_pattern(viewer, MAIN_AREA, "viewer-main"))
        keep("streamer-with-viewer", streamer.grab(os.path.join(TMP, "streamer-with-viewer.png")))

        step("streamer: selects itself and turns the camera off")
        streamer.select_own_tile()
        streamer.press_camera()
        wait_status(7, "online")
        keep("viewer-camera-off", shows_test_pattern(viewer, SECOND_TILE_FRAME, "viewer-camera-off", want=False))

        step("streamer: quits; the viewer waits for the channel in its room")
        removed = viewer.count("Channel_Peer_View.destroy: end")
        streamer.stop()
        viewer.wait_count("Channel_Peer_View.destroy: end", removed + 1, 30)
        if not viewer.alive():
            raise AssertionError("the viewer ended when the streamer left:\n" + viewer.text()[-4000:])

        step("viewer: closes the Room")
        mark = len(viewer.text())
        viewer.click(*CLOSE_MARK)
        viewer.wait_for("Room_Index_View.destroy: end")
        if "Room_Index_View.destroy: 1 peers leave, 1 stays" not in viewer.text():
            raise AssertionError("closing the Room keeps the own peer only:\n" + viewer.text()[-3000:])
        keep("viewer-closed", viewer.shows_screen("home", "viewer-closed", since=mark))
        return kept
    finally:
        streamer.stop()
        if viewer:
            viewer.stop()


def broadcaster_killed_and_back(step=print):
    """The broadcaster is killed mid-stream: the viewer's tile goes, the viewer stays;
    the broadcaster starts again and turns the camera on: the picture plays again."""
    with PrivateDisplay():
        return run_broadcaster_killed_and_back(step)


def run_broadcaster_killed_and_back(step):
    streamer = User("streamer", "streamer")
    viewer = None
    try:
        streamer.wait_for("Room_Index_View.onActivated:", 40)
        streamer.press_camera()
        streamer.wait_for("shows video", 20)
        wait_status(7, "stream")
        viewer = User("viewer", "viewer")
        viewer.wait_for("Room_Index_View.onActivated:", 40)
        viewer.move(440, 0)
        viewer.wait_count("shows video", 1, 30)
        shows_test_pattern(viewer, SECOND_TILE_FRAME, "before-kill")

        step("streamer: killed mid-stream")
        for pid in streamer.pids():
            os.kill(pid, 9)
        viewer.wait_for("Room_Index_View.onRemovePeer:", 30)
        viewer.wait_count("Channel_Peer_View.render: end", 3, 30)
        if not viewer.alive():
            raise AssertionError("the viewer ended with the broadcaster:\n" + viewer.text()[-4000:])
        streamer.stop()
        wait_status(7, "offline")

        # The viewer is still in the channel's room: the server announces it to the
        # restarted streamer, and as the newcomer it becomes the selected peer. The camera
        # acts on the own channel only, so the streamer selects itself first.
        step("streamer: back, selects itself, camera on")
        streamer = User("streamer", "streamer")
        streamer.wait_for("Room_Index_View.onActivated:", 40)
        streamer.wait_count("Channel_Peer_View.render: end", 2, 30)  # its own tile and the viewer's
        streamer.select_own_tile()
        streamer.press_camera()
        streamer.wait_for("shows video", 20)
        viewer.wait_count("shows video", 2, 40)
        return shows_test_pattern(viewer, SECOND_TILE_FRAME, "after-restart")
    finally:
        streamer.stop()
        if viewer:
            viewer.stop()


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    os.makedirs(folder, exist_ok=True)
    for name, path in journey(folder).items():
        print("grab: " + path)
