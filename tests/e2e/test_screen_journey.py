"""End to end: a new user walks every screen forward and back with the real program and
the reference server (see screen_journey.py); quitting at the end is clean."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from mirava_e2e import Program, script_errors, setUpModule, tearDownModule  # noqa: E402,F401
from screen_journey import walk  # noqa: E402


class ScreenJourney(unittest.TestCase):
    def test_every_screen_and_back(self):
        program = Program("screen-journey")  # a fresh home: the first run
        try:
            walk(program, grabs=os.environ.get("MIRAVA_JOURNEY_GRABS"), say=lambda text: print(text, flush=True))
            program.process.terminate()
            code = program.process.wait(20)
        finally:
            program.stop()
        log = program.text()
        self.assertEqual(code, 0, log[-3000:])
        self.assertEqual(script_errors(log), [], "no script errors, also at quit")


if __name__ == "__main__":
    unittest.main(verbosity=2)
