"""End to end: two people chat and react in one room (see chat_journey.py)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from chat_journey import journey  # noqa: E402


class Chat(unittest.TestCase):
    def test_two_processes_chat_and_react(self):
        grabs = journey(step=lambda text: print(text, flush=True))
        for name in ("streamer-viewed", "viewer-answer", "streamer-unread", "streamer-read",
                     "streamer-markup", "viewer-hearts", "viewer-photo"):
            self.assertTrue(os.path.exists(grabs[name]), name)


if __name__ == "__main__":
    unittest.main(verbosity=2)
