#pragma once

// Glass to glass: a window flips between black and white; the backend's screen capture
// sends the screen over loopback to a second connection, and each flip is timed to the
// first received picture showing the new colour. A bare capture pipeline (screen to
// appsink, no encoding or transport) measured the same way is the baseline.
// Needs an X display (run under Xvfb); returns the process exit code.
int runGlassToGlass();
