"""One round per picture kind, kinds alternated: the viewer's program in channel 7's room
(tests/e2e/photo_journey.py) gets a photo reaction from another member while the camera
button is pressed again and again; each press is timed from the click to its answer in
the log. Per round: the longest answer while the photo arrives and is handled, and the
peak resident memory it added. The baseline is an ordinary 430 x 242 photo sent the same
way, and idle presses with nothing arriving; the other kind is the 30 000 x 30 000 bomb
of 110 kB.
Usage (under tests/support/isolate --server): photo_bench.py <rounds>"""
import json
import os
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.environ["MIRAVA_SOURCE_DIR"], "tests", "e2e"))
from photo_journey import REFUSED, SHOWN, Viewer, bomb, photo, reset_peak, send, status  # noqa: E402
from room_journey import PrivateDisplay  # noqa: E402

# Presses go on this long after the photo is handled, so a stall that follows (a texture
# upload, a late decode) is inside the window.
AFTER_S = 1.5


def idle_round(viewer):
    """The same presses with nothing arriving: what an answer takes on this machine."""
    answers = []
    started = time.monotonic()
    while time.monotonic() - started < AFTER_S + 1:
        answers.append(viewer.click_answer_time(60))
        time.sleep(0.03)
    return {"maxMs": max(answers) * 1000, "medianMs": statistics.median(answers) * 1000,
            "presses": len(answers), "peakAddedKb": 0}


def one_round(viewer, picture, needles):
    """`needles`: the log lines that say the photo was handled (any one of them)."""
    counts = [viewer.count(n) for n in needles]
    handled = lambda: any(viewer.count(n) > c for n, c in zip(needles, counts))
    base = status(viewer.pid)
    reset_peak(viewer.pid)
    sent = {}

    def deliver():
        try:
            sent.update(send(picture))
        except Exception as error:  # noqa: BLE001 - reported by the loop below
            sent["error"] = str(error)

    sender = threading.Thread(target=deliver)
    answers = []
    started = time.monotonic()
    sender.start()
    handled_at = None
    while handled_at is None or time.monotonic() - handled_at < AFTER_S:
        answers.append(viewer.click_answer_time(60))
        if handled_at is None and handled():
            handled_at = time.monotonic()
        if "error" in sent or (handled_at is None and time.monotonic() - started > 60):
            raise AssertionError("the photo was not handled (%r); the log ends:\n%s" % (sent, viewer.text()[-3000:]))
        time.sleep(0.03)
    sender.join()
    peak = status(viewer.pid)["VmHWM"]
    # The photo's lifetime (5 s) ends before the next round, so rounds do not overlap.
    time.sleep(5.5)
    return {"maxMs": max(answers) * 1000, "medianMs": statistics.median(answers) * 1000,
            "presses": len(answers), "peakAddedKb": peak - base["VmRSS"]}


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    # A program without the guard shows the bomb instead of refusing it.
    needles = {"photo": (SHOWN,), "bomb": (REFUSED, SHOWN)}
    rows = {"photo": [], "bomb": [], "idle": []}
    with PrivateDisplay():
        viewer = Viewer()
        try:
            viewer.answers(30)
            for i in range(rounds):
                order = ["idle", "photo", "bomb"] if i % 2 == 0 else ["bomb", "photo", "idle"]
                for kind in order:
                    if kind == "idle":
                        row = idle_round(viewer)
                    else:
                        # Each round's file differs (a note in it), so no picture cache
                        # answers for a round before.
                        make = bomb if kind == "bomb" else photo
                        row = one_round(viewer, make(note="round %d" % i), needles[kind])
                    rows[kind].append(row)
                    print(json.dumps(dict(row, kind=kind, round=i)), flush=True)
        finally:
            viewer.stop()

    def spread(kind, key):
        values = [r[key] for r in rows[kind]]
        return statistics.median(values), min(values), max(values)

    idle, imin, imax = spread("idle", "medianMs")
    print("click answer with nothing arriving (xdotool and the log included): median %.0f ms (%.0f..%.0f)"
          % (idle, imin, imax))
    b, bmin, bmax = spread("bomb", "maxMs")
    p, pmin, pmax = spread("photo", "maxMs")
    print("longest click answer while the photo arrives: bomb %.0f ms (%.0f..%.0f), ordinary photo %.0f ms (%.0f..%.0f), ratio %.2f"
          % (b, bmin, bmax, p, pmin, pmax, b / p))
    # Both are a few hundred kB, within the noise of the room's video: no ratio of them.
    b, bmin, bmax = spread("bomb", "peakAddedKb")
    p, pmin, pmax = spread("photo", "peakAddedKb")
    print("peak resident memory added: bomb %.0f kB (%.0f..%.0f), ordinary photo %.0f kB (%.0f..%.0f)"
          % (b, bmin, bmax, p, pmin, pmax))
    stall = spread("bomb", "maxMs")[0] - idle
    m = spread("bomb", "peakAddedKb")[0]
    print("goal: the bomb delays no click by over 100 ms beyond an idle answer (%.0f ms: %s) and adds at most 30 MB (%s)"
          % (stall, "met" if stall <= 100 else "NOT met", "met" if m <= 30 * 1024 else "NOT met"))


if __name__ == "__main__":
    main()
