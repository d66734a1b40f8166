"""Drives the real program under X against the reference server: window grabs, clicks,
a second instance handing over an address, and the server's record of what it heard."""
import json
import os
import re
import subprocess
import time
import urllib.request

BIN = os.path.join(os.environ["MIRAVA_BIN_DIR"], "Mirava")
# The server that tests/support/isolate started (SERVER), if any.
SERVER = os.environ.get("MIRAVA_SERVER_URL", "")
TMP = os.environ.get("MIRAVA_TEST_TMP", "/tmp")
SOURCE = os.environ.get("MIRAVA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))


def private_display(size="1280x1024", keep_properties=False):
    """Starts an X server of the test's own and points DISPLAY at it. Other tests that
    run alongside open windows on the shared display, which would cover the program's
    window: grabs would read their pixels and clicks would land on them. Returns the
    server's process, to be ended by the caller. `size` is the screen's, in pixels;
    `keep_properties` keeps the root window's properties (X resources set by the test)
    when the last program closes, which Xvfb otherwise resets."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24",
                               *(["-noreset"] if keep_properties else []),
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    with os.fdopen(read_end, "rb") as announced:
        while not number.endswith(b"\n"):
            chunk = announced.read(1)
            if not chunk:
                server.kill()
                raise AssertionError("Xvfb did not start")
            number += chunk
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return server


# What a script error in the program's log looks like.
SCRIPT_ERRORS = ("TypeError", "ReferenceError", "Cannot read property")
WHITE = (255, 255, 255)


def coloured(rgb):
    """A picture's pixel: neither white, black nor grey."""
    return max(rgb) - min(rgb) >= 40


def dark(rgb):
    return max(rgb) < 60


def probe_holds(test, seen, slack=40):
    """A probe's test is a colour (matched within the slack) or a predicate on (r, g, b)."""
    if callable(test):
        return test(seen)
    return all(abs(a - b) <= slack for a, b in zip(seen, test))


# How each screen looks once it is on screen, wholly inside the 430 x 700 window: the page
# on top of the stack (a view tag; None for the drawer, which lies within the home page)
# and probes near both edges that neither the page before nor a black window would pass.
WHITE_PAGE = [(5, 5, WHITE), (425, 5, WHITE), (100, 150, WHITE), (330, 150, WHITE),
              (5, 690, WHITE), (425, 690, WHITE)]
SCREENS = {
    # The gradient panel and the "Start now" button.
    "introduction": ("Onboarding_Index_View", [(20, 20, (3, 150, 165)), (410, 20, (3, 150, 165)),
                                               (140, 630, (248, 153, 67)), (290, 630, (248, 153, 67))]),
    # Both ends of the "Sign in with Google" and "Sign in as Anonymous" buttons.
    "sign-in": ("Auth_Index_View", [(114, 375, (207, 66, 49)), (316, 375, (207, 66, 49)),
                                    (114, 548, (255, 180, 0)), (316, 548, (255, 180, 0))]),
    # The white header, and tile pictures in both columns wherever the grid is scrolled to
    # (one of three heights 40 px apart is in a picture, not in a name bar or the gap).
    "home": ("Home_Index_View", [(5, 5, WHITE), (425, 5, WHITE), (100, (110, 150, 190), coloured),
                                 (330, (110, 150, 190), coloured)]),
    # The heart and the right chevron of the control bar over the dark bottom corners.
    "room": ("Room_Index_View", [(197, 654, WHITE), (372, 654, WHITE), (5, 690, dark), (425, 690, dark)]),
    # The drawer's white panel, and the home shaded beside it.
    "drawer": (None, [(100, 300, WHITE), (340, 400, WHITE), (420, 690, (148, 148, 148))]),
    "settings": ("Settings_Index_View", WHITE_PAGE),
    "upload": ("Publicities_Index_View", WHITE_PAGE),
    "search": ("Search_Index_View", WHITE_PAGE),
}


def script_errors(log):
    return [line for line in log.splitlines() if any(needle in line for needle in SCRIPT_ERRORS)]


_display = None


def setUpModule():
    """A test module's X server of its own (see private_display): on a shared one other
    tests' windows would cover this module's and take its clicks. A test module takes
    this and tearDownModule as its own by importing them."""
    global _display
    _display = private_display()


def tearDownModule():
    _display.terminate()
    _display.wait(10)


def program_args(*extra, server=None):
    server = server or SERVER
    return [BIN, "--url=" + server, "--media_host=" + server,
            "--amplitude_url=" + server + "/2/httpapi",
            "--ga_collect_url=" + server + "/mp/collect", *extra]


class Program:
    """One running Mirava with its log in a file."""

    def __init__(self, name, *extra, env=None, server=None):
        self.log_path = os.path.join(TMP, name + ".log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(program_args(*extra, server=server), stdout=self.log, stderr=subprocess.STDOUT,
                                        env=dict(os.environ, **(env or {})))

    def text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def wait_for(self, needle, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if needle in self.text():
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        raise AssertionError("%r not in the log of %s:\n%s" % (needle, self.log_path, self.text()[-4000:]))

    def window(self, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[-1]
            time.sleep(0.2)
        raise AssertionError("no window of Mirava appeared")

    def title(self):
        return subprocess.run(["xdotool", "getwindowname", self.window()], capture_output=True, text=True).stdout.strip()

    def size(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", self.window()], capture_output=True, text=True).stdout
        return out.split("Geometry:")[1].strip()

    def click(self, x, y):
        window = self.window()
        subprocess.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"], check=True)

    def grab(self, path):
        """The window's pixels as a PNG."""
        subprocess.run(["import", "-window", self.window(), path], check=True)
        return path

    def looks(self, x, y, colour, name, slack=40):
        """Whether the window's pixel at (x, y) has the colour now."""
        seen = pixel(self.grab(os.path.join(TMP, name + ".png")), x, y)
        return all(abs(a - b) <= slack for a, b in zip(seen, colour)), seen

    def shows(self, x, y, colour, name, timeout=10, slack=40):
        """Whether the window's pixel at (x, y) takes the colour within the timeout."""
        deadline = time.time() + timeout
        seen = None
        while time.time() < deadline:
            matches, seen = self.looks(x, y, colour, name, slack)
            if matches:
                return True
            time.sleep(0.3)
        print("%s: pixel (%d, %d) is %s, not %s" % (name, x, y, seen, colour))
        return False

    def top_page(self, since=0):
        """The page on top of the page stack, as the program last logged it with the stack
        at rest after the log offset `since`: (view tag, x), or None."""
        found = re.findall(r"App_Index_View\.stack: (\S+) on top at x (-?\d+)", self.text()[since:])
        return (found[-1][0], int(found[-1][1])) if found else None

    def arrived(self, page, probes, name, since=0):
        """One look: the page transition has ended with `page` (a view tag; None for a
        change within a page, such as the drawer) on top at x 0, and one grab taken after
        that shows every probe (x, y or a tuple of heights, colour or predicate).
        Probes near both edges make the grab show the page wholly inside the window,
        not a frame of the transition or of the page before. Returns (whether, what was seen)."""
        if page is not None:
            top = self.top_page(since)
            if top != (page, 0):
                return False, "on top: %s" % (top,)
        png = self.grab(os.path.join(TMP, name + ".png"))
        seen = []
        for x, ys, test in probes:
            # A probe with several heights holds where one of them does.
            colours = [pixel(png, x, y) for y in (ys if isinstance(ys, tuple) else (ys,))]
            seen.append((x, ys, colours if len(colours) > 1 else colours[0]))
            if not any(probe_holds(test, rgb) for rgb in colours):
                return False, "pixels: %s" % seen
        return True, png

    def on_screen(self, page, probes, name, since=0, timeout=30):
        """Waits until the page transition has ended (see arrived()); returns the grab
        that shows it."""
        deadline = time.time() + timeout
        seen = None
        while time.time() < deadline:
            done, seen = self.arrived(page, probes, name, since)
            if done:
                return seen
            if self.process.poll() is not None:
                break
            time.sleep(0.2)
        raise AssertionError("%s: %s is not on screen (%s); log of %s:\n%s"
                             % (name, page or "the screen", seen, self.log_path, self.text()[-3000:]))

    def shows_screen(self, screen, name, since=0, timeout=30):
        """Waits until the screen of SCREENS is on screen once its transition has ended."""
        page, probes = SCREENS[screen]
        return self.on_screen(page, probes, name, since, timeout)

    def click_until(self, x, y, taken, still_there, timeout=30, patience=3):
        """Clicks at (x, y) until taken() holds. A page that is drawn may not take input
        yet (a page transition still running on a loaded machine), so a click that shows
        no effect within the patience, while still_there() says the target is still on
        screen, is repeated. Returns the number of clicks."""
        deadline = time.time() + timeout
        clicks = 0
        while time.time() < deadline:
            self.click(x, y)
            clicks += 1
            waited = time.time() + patience
            while time.time() < min(waited, deadline):
                if taken():
                    return clicks
                time.sleep(0.1)
            if taken():
                return clicks
            # One grab can catch the window between two frames: ask a few times.
            if not any(still_there() for _ in range(3)):
                break
        raise AssertionError("%d clicks at (%d, %d) were not taken; log of %s:\n%s"
                             % (clicks, x, y, self.log_path, self.text()[-4000:]))

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()


def pixel(png, x, y):
    """The colour of one pixel as an (r, g, b) triple of 0..255."""
    out = subprocess.run(["convert", png, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-"],
                         capture_output=True, text=True, check=True).stdout
    values = out.splitlines()[-1].split("(")[1].split(")")[0].split(",")
    return tuple(int(float(v)) for v in values[:3])


def http(method, path, body=None):
    data = None if body is None else json.dumps(body).encode()
    request = urllib.request.Request(SERVER + path, data=data, method=method,
                                     headers={"Content-Type": "application/json", "Accept": "application/json"})
    with urllib.request.urlopen(request, timeout=10) as response:
        text = response.read().decode()
        return json.loads(text) if text else None


class ReferenceServer:
    """A reference server of the test's own, which can be killed and started again on the
    same port and data folder (the one that isolate starts cannot)."""

    def __init__(self, name, **env):
        self.data = os.path.join(TMP, name)
        self.log_path = self.data + ".log"
        self.env = env
        self.port = 0
        self.process = None

    def start(self, timeout=30):
        os.makedirs(self.data, exist_ok=True)
        log = open(self.log_path, "a")
        env = dict(os.environ, HOST="127.0.0.1", PORT=str(self.port), DATA_DIR=self.data, **self.env)
        start = os.path.getsize(self.log_path)
        self.process = subprocess.Popen(["node", os.path.join(SOURCE, "server", "index.js")],
                                        stdout=log, stderr=subprocess.STDOUT, env=env)
        log.close()
        deadline = time.time() + timeout
        while time.time() < deadline and self.process.poll() is None:
            with open(self.log_path, errors="replace") as f:
                f.seek(start)
                found = re.search(r"listening on http://127\.0\.0\.1:(\d+)", f.read())
            if found:
                self.port = int(found.group(1))
                return self
            time.sleep(0.1)
        raise AssertionError("the reference server did not start:\n" + self.text()[-2000:])

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    @property
    def url(self):
        return "http://127.0.0.1:%d" % self.port

    def text(self):
        with open(self.log_path, errors="replace") as f:
            return f.read()

    def http(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={"Content-Type": "application/json", "Accept": "application/json"})
        with urllib.request.urlopen(request, timeout=10) as response:
            text = response.read().decode()
            return json.loads(text) if text else None

    def wait_for_sink(self, event, match, timeout=20):
        """The first recorded socket event of that name for which match(entry) holds."""
        deadline = time.time() + timeout
        heard = []
        while time.time() < deadline:
            heard = self.http("GET", "/_sink/socket?event=" + event)
            for entry in heard:
                if match(entry):
                    return entry
            time.sleep(0.2)
        raise AssertionError("no matching %s in %s" % (event, heard))
