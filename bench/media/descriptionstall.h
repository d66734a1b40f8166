#pragma once

// How long one remote description holds the interface thread: the longest gap between
// the ticks of a 1 ms timer from the call until the answer (or the refusal) is out, for
// descriptions up to 1 MB shaped as a hostile room member would send them. The baseline
// reads the same text as any consumer must (JSON and SDP parse) on the same thread.
// Returns the process exit code.
int runDescriptionStall();
