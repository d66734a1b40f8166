"""End to end: a room member floods the public chat. The viewer (peer 41) sits in channel
7's room with PUBLIC open (see photo_journey.py); `streamer` (peer 7), on the official
socket.io client (peer_flood.js), sends 5 000 short public messages and then one of the
server's longest (100 000 characters). Every message is listed, each costs the program
at most 5 kB of resident memory (read from /proc between the 1 000th and the 5 000th, so
the chat's one-off costs stay out of it), the long one is shown cut, and the program
still answers a click. How long clicks wait during the flood is printed: a figure, not
a bound."""
import json
import os
import statistics
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from chat_journey import CHAT_BUTTON, TABS  # noqa: E402
from mirava_e2e import SCRIPT_ERRORS, SERVER  # noqa: E402
from photo_journey import HERE, Viewer, status  # noqa: E402
from room_journey import PrivateDisplay  # noqa: E402

BATCH, FLOOD, LONG = 1000, 5000, 100000
IDLE_CLICKS = 10
PER_MESSAGE_LIMIT_KB = 5
LISTED = "Chat_Public_View.listAt: %d messages listed"
CUT = "Chat_Message_Text: message %s shown cut at 2000 of %d characters"


class Sender:
    """peer_flood.js as streamer, in its own room, once the viewer is announced there."""

    def __init__(self):
        self.process = subprocess.Popen(["node", os.path.join(HERE, "peer_flood.js"), SERVER, "streamer", "streamer",
                                         "7", "41"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.answer("ready")

    def answer(self, key):
        line = self.process.stdout.readline()
        result = json.loads(line) if line else {"error": "the sender ended"}
        if key not in result:
            raise AssertionError("the sender: %r" % result)
        return result

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()

    def stop(self):
        if self.process.poll() is None:
            self.process.stdin.close()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def clicks_until(viewer, needle, answers, timeout):
    """Presses the camera button again and again until the log has `needle`, keeping
    each press's answer time."""
    deadline = time.time() + timeout
    while needle not in viewer.text():
        if time.time() > deadline or not viewer.alive():
            raise AssertionError("no %r in %s:\n%s" % (needle, viewer.log_path, viewer.text()[-4000:]))
        answers.append(viewer.click_answer_time(30))


def flood(step=print):
    """Runs the flood; returns the figures (resident memory in kB, click answers in s)."""
    with PrivateDisplay():
        viewer = Viewer()
        sender = None
        try:
            viewer.answers(30)
            viewer.click(*CHAT_BUTTON)
            viewer.wait_for("Chat_Publics_View.render: end", 30)
            viewer.click(*TABS["PUBLIC"])
            viewer.answers(30)
            sender = Sender()
            # What a click's answer takes with nothing coming in, measured the same way.
            idle = [viewer.click_answer_time(30) for _ in range(IDLE_CLICKS)]
            answers = []

            # In batches of a thousand, each listed before the next goes: the resident
            # size after each, once the program answers a click again.
            resident = []
            for listed in range(BATCH, FLOOD + 1, BATCH):
                step("%d short messages listed" % listed)
                sender.ask("short %d" % BATCH)
                clicks_until(viewer, LISTED % listed, answers, 180)
                sender.answer("sent")
                viewer.answers(30)
                resident.append(status(viewer.pid)["VmRSS"])

            step("one of %d characters" % LONG)
            sender.ask("long %d" % LONG)
            clicks_until(viewer, LISTED % (FLOOD + 1), answers, 60)
            sender.answer("sent")
            viewer.wait_for(" of %d characters" % LONG, 30)
            viewer.answers(30)
            return {"resident": resident, "idle": idle, "answers": answers, "log": viewer.text()}
        finally:
            if sender:
                sender.stop()
            viewer.stop()


def report(figures):
    resident = figures["resident"]
    per_message = (resident[-1] - resident[0]) / float(FLOOD - BATCH)
    answers = sorted(figures["answers"])
    idle = sorted(figures["idle"])
    print("resident kB after each %d: %s; %.2f kB per message from %d to %d" %
          (BATCH, " ".join(map(str, resident)), per_message, BATCH, FLOOD))
    print("click answers during the flood: %d, median %.0f ms, max %.0f ms; idle: median %.0f ms, max %.0f ms" %
          (len(answers), 1000 * statistics.median(answers), 1000 * answers[-1], 1000 * statistics.median(idle),
           1000 * idle[-1]), flush=True)
    return per_message


class ChatFlood(unittest.TestCase):
    def test_every_message_listed_the_long_one_cut(self):
        figures = flood(step=lambda text: print(text, flush=True))
        report(figures)
        log = figures["log"]
        cut = [l for l in log.splitlines() if "Chat_Message_Text: message" in l and "shown cut" in l]
        self.assertEqual(len(cut), 1, cut)
        self.assertIn(" shown cut at 2000 of %d characters" % LONG, cut[0])
        for error in SCRIPT_ERRORS:
            self.assertNotIn(error, log)
        self.assertNotIn("dropped", "\n".join(l for l in log.splitlines() if "SocketIO" in l))

    def test_memory_per_listed_message(self):
        per_message = report(flood(step=lambda text: print(text, flush=True)))
        self.assertLessEqual(per_message, PER_MESSAGE_LIMIT_KB)


if __name__ == "__main__":
    unittest.main(verbosity=2)
