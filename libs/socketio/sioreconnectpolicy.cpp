/*
 * Computes the wait before a connection attempt from the attempt number and a random number
 * supplied by the caller.
 */
#include "sioreconnectpolicy.h"

#include <algorithm>
#include <cmath>

int SioReconnectPolicy::delayFor(int attempt, double random) const
{
    double ms = double(delay) * std::pow(2.0, std::min(attempt, 30));
    if (randomization > 0) {
        // The one random number sets both size and direction: with a base of 5000 and 0.5
        // randomization, 0.25 gives 5000 - 625 = 4375, and 0.75 gives 5000 + 1875 = 6875.
        const double deviation = std::floor(random * randomization * ms);
        ms = (int(std::floor(random * 10)) & 1) == 0 ? ms - deviation : ms + deviation;
    }
    // Capping last keeps an upward deviation within delayMax too.
    return int(std::min(ms, double(delayMax)));
}
