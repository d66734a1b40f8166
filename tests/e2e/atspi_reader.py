"""Reads the running program the way a screen reader does: through the accessibility bus
(AT-SPI, python3-pyatspi). The program is started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
inside the test's own D-Bus session, which activates the accessibility bus and its
registry; this module talks to that same bus.

Also the keyboard: key presses with xdotool into the program's window, no clicks."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import TMP, Program  # noqa: E402

try:
    import gi
except ImportError:  # an interpreter of its own (pyenv) beside the system one
    sys.path.append("/usr/lib/python3/dist-packages")
    import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Qt asks for the accessibility bus on the session bus; so does this reader.
ENV = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1", "NO_AT_BRIDGE": "0"}

# The roles the checks read; every one of them must carry a name.
NAMED_ROLES = {"push button", "page tab", "list item", "text", "entry", "password text",
               "check box", "combo box", "slider", "toggle button"}


# A screen is a named pane; Qt Quick Controls shows its pages as page tabs and its
# drawers as dialogs.
PAGE_ROLES = {"panel", "page tab", "dialog"}


def pump(seconds=0.0):
    """Lets the bus deliver what it holds (events to the listeners below)."""
    context = GLib.MainContext.default()
    deadline = time.time() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.time() >= deadline:
            return
        time.sleep(0.02)


def application(pid, timeout=30):
    """The program's accessible application object, once it is on the bus."""
    deadline = time.time() + timeout
    seen = []
    while time.time() < deadline:
        desktop = Atspi.get_desktop(0)
        # The library keeps the list of applications it read; programs come and go.
        desktop.set_cache_mask(Atspi.Cache.NONE)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
                seen.append((app.get_name() if app else None, app.get_process_id() if app else None))
            except GLib.Error as e:
                seen.append(str(e))
                continue
        pump(0.2)
    raise AssertionError("the program (pid %d) never appeared on the accessibility bus; there: %r" % (pid, sorted(set(map(str, seen)))))


class Node:
    """One accessible object as read at one moment."""

    def __init__(self, role, name, description, states, extents, depth, path):
        self.role = role
        self.name = name
        self.description = description
        self.states = set(states)
        self.extents = tuple(extents)  # (x, y, w, h) in the window's coordinates
        self.depth = depth
        self.path = path

    @property
    def showing(self):
        return "showing" in self.states and "visible" in self.states

    def __repr__(self):
        return "%s%s %r%s" % ("  " * self.depth, self.role, self.name,
                              " [focused]" if "focused" in self.states else "")


def read_tree(app, limit=2000):
    """Every accessible object under the application, depth first, as Nodes."""
    nodes = []

    def walk(acc, depth, path):
        if len(nodes) >= limit or acc is None:
            return
        try:
            role = acc.get_role_name()
            name = acc.get_name() or ""
            description = acc.get_description() or ""
            states = {Atspi.StateType(s).value_nick for s in acc.get_state_set().get_states()}
            try:
                box = acc.get_extents(Atspi.CoordType.WINDOW)
                extents = (box.x, box.y, box.width, box.height)
            except GLib.Error:
                extents = (0, 0, 0, 0)
            count = acc.get_child_count()
        except GLib.Error:
            return
        nodes.append(Node(role, name, description, states, extents, depth, path))
        for i in range(count):
            try:
                child = acc.get_child_at_index(i)
            except GLib.Error:
                continue
            walk(child, depth + 1, path + "/" + role)

    walk(app, 0, "")
    return nodes


class TreeReader:
    """Reads the tree in a helper process of its own. libatspi (Debian 12) can deadlock
    when events reach it in the middle of a call (its re-entrant dispatch calls again
    into the bus); a helper that hangs is ended and started anew, and the read repeated."""

    def __init__(self, pid, patience=15):
        self.pid = pid
        self.patience = patience
        self.helper = None

    def start(self):
        self.helper = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--serve", str(self.pid)],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def stop(self):
        if self.helper and self.helper.poll() is None:
            self.helper.kill()
            self.helper.wait()
        self.helper = None

    def read(self, tries=4):
        import json
        import select
        for _ in range(tries):
            if self.helper is None or self.helper.poll() is not None:
                self.start()
            self.helper.stdin.write("read\n")
            self.helper.stdin.flush()
            ready, _, _ = select.select([self.helper.stdout], [], [], self.patience)
            line = self.helper.stdout.readline() if ready else ""
            if line:
                return [Node(*fields) for fields in json.loads(line)]
            self.stop()
        raise AssertionError("the accessibility tree could not be read in %d tries" % tries)


def serve(pid):
    """The helper's loop: one tree as a JSON line for every line read."""
    import json
    app = application(pid)
    for _ in sys.stdin:
        nodes = read_tree(app)
        sys.stdout.write(json.dumps([[n.role, n.name, n.description, sorted(n.states), n.extents, n.depth, n.path]
                                     for n in nodes]) + "\n")
        sys.stdout.flush()


def showing(nodes):
    """The nodes on screen now."""
    return [n for n in nodes if n.showing]


def unnamed(nodes):
    """The showing controls that a screen reader could not name."""
    # A combo box's text is its value, read with the combo box's own name.
    return [n for n in showing(nodes) if n.role in NAMED_ROLES and not n.name.strip()
            and not (n.role == "text" and n.path.endswith("/combo box"))]


def page_names(nodes):
    """The names of the showing panes that say which screen this is."""
    return [n.name for n in showing(nodes) if n.role in PAGE_ROLES and n.name]


def focused(nodes):
    found = [n for n in nodes if "focused" in n.states]
    return found[-1] if found else None


def describe(nodes):
    return "\n".join(repr(n) for n in showing(nodes))


class NameEvents:
    """Records the name changes the program raises on the bus (what a screen reader
    speaks for a live notification)."""

    def __init__(self, pid):
        self.pid = pid
        self.heard = []
        self.raw = []
        self.listener = Atspi.EventListener.new(self.on_event)
        self.listener.register("object:property-change:accessible-name")

    def on_event(self, event):
        # No calls into the bus from inside its dispatch (see TreeReader): who raised it
        # and its name now are asked afterwards.
        self.raw.append(event.source)

    def drain(self):
        raw, self.raw = self.raw, []
        for source in raw:
            try:
                if source.get_process_id() == self.pid:
                    self.heard.append((source.get_role_name(), source.get_name() or ""))
            except GLib.Error:
                pass

    def wait_for(self, test, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            pump(0.1)
            self.drain()
            found = [h for h in self.heard if test(h)]
            if found:
                return found
        raise AssertionError("no matching name change among %r" % self.heard[-20:])

    def close(self):
        self.listener.deregister("object:property-change:accessible-name")


class Keyboard:
    """Key presses into one window, as a user at the keyboard gives them."""

    def __init__(self, window):
        self.window = window

    def press(self, *keys):
        for key in keys:
            # The window must hold the X focus: key events go to the focused window.
            subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "--window", self.window, key], check=True)
            pump(0.05)

    def type(self, text):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.window], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def wait_screen(tree, name, timeout=30, settle=lambda nodes: True):
    """The tree once the screen `name` is the page on top and fully in the window: its
    pane shows at the window's origin (no transition moving it) and `settle` holds."""
    deadline = time.time() + timeout
    nodes = []
    while time.time() < deadline:
        pump(0.1)
        nodes = tree.read()
        panes = [n for n in showing(nodes) if n.role in PAGE_ROLES and n.name == name]
        if panes and any(p.extents[0] == 0 and p.extents[1] == 0 for p in panes) and settle(nodes):
            # Read again: the same picture twice in a row means nothing is moving.
            again = tree.read()
            if [(n.role, n.name, n.extents) for n in showing(again)] == [(n.role, n.name, n.extents) for n in showing(nodes)]:
                return again
    raise AssertionError("screen %r never settled; the tree:\n%s" % (name, describe(nodes)))


def environment():
    """The variables a program needs to speak on the accessibility bus of this session."""
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS", "").startswith("unix:"):
        raise AssertionError("the accessibility test needs a D-Bus session (KEYRING in the test's registration)")
    return dict(ENV)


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
        if os.path.exists(opened):
            with open(opened) as f:
                seen = f.read().split()
            if seen:
                return seen
        time.sleep(0.1)
    raise AssertionError("the program opened no address in the browser")


class Reader:
    """One running program as the keyboard and the accessibility bus see it."""

    def __init__(self, test, name, *extra):
        self.test = test
        self.program = Program(name, *extra, env=environment())
        self.keys = None
        self.tree = None

    def start(self, log_line):
        try:
            self.program.wait_for(log_line, timeout=40)
        except AssertionError:
            self.program.stop()
            raise
        try:
            self.tree = TreeReader(self.program.process.pid)
            self.tree.read()
            self.keys = Keyboard(self.program.window())
        except AssertionError:
            self.program.stop()
            raise
        return self

    def screen(self, name, settle=lambda nodes: True, timeout=30):
        """The tree of screen `name` once it is in place, checked: no control left unnamed."""
        print("screen:", name, flush=True)
        nodes = wait_screen(self.tree, name, timeout=timeout, settle=settle)
        missing = unnamed(nodes)
        self.test.assertEqual(missing, [], "controls without a name on %r:\n%s" % (name, describe(nodes)))
        self.test.assertIn(name, page_names(nodes))
        return nodes

    def focused(self):
        pump(0.1)
        node = focused(self.tree.read())
        return (node.role, node.name) if node else None

    def tab_to(self, name, role="push button", limit=30, key="Tab"):
        """Presses Tab until the control `name` has the focus; the names passed on the way."""
        passed = []
        for _ in range(limit):
            self.keys.press(key)
            now = None
            for _ in range(5):
                now = self.focused()
                if now and (not passed or now != passed[-1]):
                    break
            passed.append(now)
            if now == (role, name):
                return passed
        self.test.fail("Tab never reached %s %r; it went through %r" % (role, name, passed))

    def stop(self):
        if self.tree:
            self.tree.stop()
        self.program.stop()


if __name__ == "__main__" and sys.argv[1:2] == ["--serve"]:
    serve(int(sys.argv[2]))
