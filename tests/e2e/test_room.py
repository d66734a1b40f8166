"""End to end: two people see each other live (see room_journey.py)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from room_journey import broadcaster_killed_and_back, journey  # noqa: E402


class Room(unittest.TestCase):
    def test_two_processes_see_each_other(self):
        grabs = journey(step=lambda text: print(text, flush=True))
        for name in ("viewer-tile", "viewer-main", "viewer-camera-off"):
            self.assertTrue(os.path.exists(grabs[name]), name)

    def test_broadcaster_killed_and_back(self):
        broadcaster_killed_and_back(step=lambda text: print(text, flush=True))


if __name__ == "__main__":
    unittest.main(verbosity=2)
