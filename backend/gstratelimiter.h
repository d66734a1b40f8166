#pragma once

#include <QtGlobal>

// Thins a stream of frame times (ns) to at most one per interval without holding any: a
// frame passes at once or is dropped. A quarter interval of slack keeps the rate of a
// source a little off the target (a 30 fps camera thinned to 15 keeps every other frame).
class GstRateLimiter
{
public:
    explicit GstRateLimiter(int framesPerSecond)
        : m_interval(1000000000ull / quint64(qMax(1, framesPerSecond)))
    {
    }

    bool pass(quint64 pts)
    {
        if (m_started && pts + m_interval / 4 < m_next)
            return false;
        // Keep to the grid while frames come steadily; start again after a gap.
        m_next = m_started && pts < m_next + m_interval ? m_next + m_interval : pts + m_interval;
        m_started = true;
        return true;
    }

private:
    quint64 m_interval;
    quint64 m_next = 0;
    bool m_started = false;
};
