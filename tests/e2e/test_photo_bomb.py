"""End to end: a room member sends the viewer a photo reaction that is a decompression
bomb (30 000 x 30 000 in 110 kB). The viewer's program refuses it from its header with
one warning, its memory stays where it was, and it goes on answering clicks; a photo of
an ordinary size, sent the same way, still shows (see photo_journey.py)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from photo_journey import REFUSED, SHOWN, Viewer, bomb, photo, reset_peak, send, status  # noqa: E402
from room_journey import PrivateDisplay  # noqa: E402

GROWTH_LIMIT_KB = 30 * 1024


class PhotoBomb(unittest.TestCase):
    def test_bomb_refused_and_photo_shown(self):
        picture = bomb()
        self.assertLess(os.path.getsize(picture), 200 * 1024)
        with PrivateDisplay():
            viewer = Viewer()
            try:
                viewer.answers(30)
                before = status(viewer.pid)
                reset_peak(viewer.pid)
                print("sent by", send(picture)["path"], flush=True)
                # Refused, or (without the guard) shown: then what it cost is read.
                viewer.wait_any((REFUSED, SHOWN), 60)
                # The click after the photo is answered: nothing holds the interface.
                viewer.answers(30)
                after = status(viewer.pid)
                print("resident %d kB before, %d kB after, peak %d kB" % (before["VmRSS"], after["VmRSS"], after["VmHWM"]))
                self.assertLess(after["VmHWM"] - before["VmRSS"], GROWTH_LIMIT_KB, "the peak grew by more than 30 MB")
                self.assertLess(after["VmRSS"] - before["VmRSS"], GROWTH_LIMIT_KB)
                self.assertNotIn(SHOWN, viewer.text())
                warnings = [l for l in viewer.text().splitlines() if REFUSED in l]
                self.assertEqual(len(warnings), 1, warnings)
                self.assertIn("[warning]", warnings[0])
                self.assertIn("30000 x 30000: above the bound of 2048 x 2048", warnings[0])

                # An ordinary photo from the same member goes on showing.
                send(photo())
                viewer.wait_for(SHOWN, 30)
                self.assertEqual(viewer.count(REFUSED), 1)
            finally:
                viewer.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
