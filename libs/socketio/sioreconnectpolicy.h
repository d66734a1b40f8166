#pragma once

// Back-off between connection attempts: delay * 2^n, randomised by +-randomization,
// capped at delayMax, reset after a successful handshake.
struct SioReconnectPolicy
{
    int attempts = -1; // -1: unlimited
    int delay = 5000;
    int delayMax = 25000;
    double randomization = 0.5;

    int delayFor(int attempt, double random) const;
};
