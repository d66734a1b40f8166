"""A room member sends the viewer a photo reaction: the viewer (peer 41) sits in channel
7's room; `streamer` (peer 7), on the official socket.io client, sends a PNG made here
(peer_photo.js). What the viewer's program then costs is read from /proc: its resident
memory before, and its peak (the high-water mark, reset just before the photo) after.

Shared by tests/e2e/test_photo_bomb.py (the bounds) and bench/photo (the stall timing)."""
import json
import os
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import SERVER, TMP  # noqa: E402
from room_journey import User  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CAMERA_BUTTON = (162, 654)
# The camera button pressed in somebody else's channel changes nothing and logs this at
# once: the probe of whether the interface answers a click.
CLICK_ANSWER = "Room_Channel_View.camera: not the user's own channel"
REFUSED = "QML Image: Pictures: refused a picture of"
SHOWN = "Channel_Animation_Photo: shows a photo of"


def png(path, width, height, rows, bit_depth=8, colour=2, note=""):
    """Writes a PNG whose raw rows (filter byte included) `rows` yields; compressed as it
    goes, so a picture of gigabytes needs no more memory than one row. A `note` (a text
    chunk) makes pictures of the same pixels different files."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    squeeze = zlib.compressobj(9)
    idat = b"".join(squeeze.compress(row) for row in rows) + squeeze.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, colour, 0, 0, 0)))
        if note:
            f.write(chunk(b"tEXt", b"Comment\0" + note.encode()))
        f.write(chunk(b"IDAT", idat))
        f.write(chunk(b"IEND", b""))
    return path


def bomb(path=None, note=""):
    """30 000 x 30 000 black pixels in about 110 kB: 1-bit grey rows of zeros, which
    take 3.6 GB as the 32-bit picture an item shows."""
    side = 30000
    row = bytes(1 + (side + 7) // 8)
    return png(path or os.path.join(TMP, "bomb.png"), side, side, (row for _ in range(side)), bit_depth=1, colour=0,
               note=note)


def photo(path=None, note=""):
    """A photo as the program sends them: a 430 x 242 frame with something on it."""
    width, height = 430, 242
    rows = (b"\0" + bytes((x * 3 + y) % 256 for x in range(width) for _ in range(3)) for y in range(height))
    return png(path or os.path.join(TMP, "photo.png"), width, height, rows, note=note)


def send(picture):
    """Sends the picture as a photo reaction from `streamer` to channel 7, where the
    viewer is."""
    out = subprocess.run(["node", os.path.join(HERE, "peer_photo.js"), SERVER, "streamer", "streamer", "7", "41",
                          picture], capture_output=True, text=True, timeout=60)
    lines = out.stdout.strip().splitlines()
    result = json.loads(lines[-1]) if lines else {"error": out.stderr[-2000:]}
    if out.returncode != 0 or "error" in result:
        raise AssertionError("the photo was not sent: %r" % result)
    return result


def status(pid):
    """VmRSS and VmHWM of the process, in kB."""
    fields = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            name, _, value = line.partition(":")
            if name in ("VmRSS", "VmHWM"):
                fields[name] = int(value.split()[0])
    return fields


def reset_peak(pid):
    """Starts the high-water mark anew at the present resident size (Linux >= 4.0)."""
    with open("/proc/%d/clear_refs" % pid, "w") as f:
        f.write("5")


class Viewer(User):
    """The viewer's program, signed in and in channel 7's room, with the channel's tile."""

    def __init__(self):
        User.__init__(self, "viewer", "viewer")
        self.wait_for("Room_Index_View.onActivated:", 60)
        self.window()
        self.wait_count("Channel_Peer_View.render: end", 2, 30)
        self.pid = self.pids()[0]

    def wait_any(self, needles, timeout):
        deadline = time.time() + timeout
        while not any(n in self.text() for n in needles):
            if time.time() > deadline or not self.alive():
                raise AssertionError("none of %r in %s:\n%s" % (needles, self.log_path, self.text()[-4000:]))
            time.sleep(0.1)

    def answers(self, timeout=10):
        """Presses the camera button until the Room answers the press in its log."""
        before = self.count(CLICK_ANSWER)
        self.click_until(*CAMERA_BUTTON, taken=lambda: self.count(CLICK_ANSWER) > before,
                         still_there=lambda: True, timeout=timeout)

    def click_answer_time(self, timeout=10):
        """One press of the camera button; seconds until the log has its answer (read
        from where the log stood at the press, so each poll is short)."""
        with open(self.log_path, "rb") as log:
            log.seek(0, os.SEEK_END)
            window = self.window()
            started = time.monotonic()
            subprocess.run(["xdotool", "mousemove", "--window", window, str(CAMERA_BUTTON[0]), str(CAMERA_BUTTON[1]),
                            "click", "1"], check=True)
            seen = b""
            while CLICK_ANSWER.encode() not in seen:
                if time.monotonic() - started > timeout:
                    raise AssertionError("a click was not answered within %d s" % timeout)
                time.sleep(0.002)
                seen += log.read()
            return time.monotonic() - started
