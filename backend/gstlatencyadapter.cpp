#include "gstlatencyadapter.h"

#include <QDebug>
#include <QMutexLocker>

#include <gst/gst.h>

int GstLatencyAdapter::nextLatency(const Policy &policy, int currentMs, const Observation &seen)
{
    // A retransmission needs the NACK's way there, the packet's way back and the report's
    // scheduling: two round trips cover it; before the first measure, 150 ms.
    const int rtt = seen.rttMs > 0 ? seen.rttMs : 150;
    const int wanted = qBound(policy.baseMs, 2 * rtt + policy.marginMs, policy.maxMs);
    if ((seen.lost || seen.retransmitted) && wanted > currentMs)
        return wanted;
    if (seen.lost) {
        // Still lost once the latency has had time to work: a NACK or its answer was lost
        // too, and asking once more takes another round trip.
        if (seen.heldForMs >= policy.settleMs && currentMs > policy.baseMs)
            return qMin(policy.maxMs, currentMs + rtt);
        return currentMs;
    }
    if (seen.quietForMs >= policy.quietMs)
        return policy.baseMs;
    // A path that still needs retransmissions keeps the time they take.
    if (seen.calmForMs >= policy.calmMs)
        return qMax(seen.retransmitted ? wanted : policy.baseMs, currentMs - policy.stepDownMs);
    return currentMs;
}

GstLatencyAdapter::GstLatencyAdapter(const Policy &policy, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_latencyMs(policy.baseMs)
{
    m_calm.start();
    m_quiet.start();
    m_held.start();
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GstLatencyAdapter::check);
    m_timer.start();
}

GstLatencyAdapter::~GstLatencyAdapter()
{
    clear();
}

void GstLatencyAdapter::setPipeline(GstElement *pipeline)
{
    QMutexLocker lock(&m_mutex);
    m_pipeline = pipeline;
}

void GstLatencyAdapter::addJitterBuffer(GstElement *jitterbuffer)
{
    QMutexLocker lock(&m_mutex);
    m_jitterBuffers.append(GST_ELEMENT(gst_object_ref(jitterbuffer)));
    m_lost.append(0);
    m_asked.append(0);
    g_object_set(jitterbuffer, "latency", guint(m_latencyMs), nullptr);
}

void GstLatencyAdapter::addVideoSink(GstElement *sink)
{
    QMutexLocker lock(&m_mutex);
    m_videoSinks.append(GST_ELEMENT(gst_object_ref(sink)));
    g_object_set(sink, "sync", gboolean(paced()), nullptr);
    // A sink that comes after the raise (its stream's first packets were lost and asked
    // for again) needs the pipeline's latency: the next check computes it.
    m_sinkJoined = paced();
}

void GstLatencyAdapter::clear()
{
    QMutexLocker lock(&m_mutex);
    for (GstElement *element : qAsConst(m_jitterBuffers) + m_videoSinks)
        gst_object_unref(element);
    m_jitterBuffers.clear();
    m_videoSinks.clear();
    m_lost.clear();
    m_asked.clear();
    m_pipeline = nullptr;
    m_sinkJoined = false;
    m_lossy = false;
    m_spell.invalidate();
    m_latencyMs = m_policy.baseMs;
    m_held.restart();
}

void GstLatencyAdapter::check()
{
    QMutexLocker lock(&m_mutex);
    if (m_jitterBuffers.isEmpty())
        return;
    Observation seen;
    for (int i = 0; i < m_jitterBuffers.size(); ++i) {
        GstStructure *stats = nullptr;
        g_object_get(m_jitterBuffers.at(i), "stats", &stats, nullptr);
        if (!stats)
            continue;
        guint64 lost = 0, asked = 0, rtt = 0;
        gst_structure_get_uint64(stats, "num-lost", &lost);
        gst_structure_get_uint64(stats, "rtx-count", &asked);
        gst_structure_get_uint64(stats, "rtx-rtt", &rtt);
        gst_structure_free(stats);
        seen.lost |= lost > m_lost.at(i);
        seen.retransmitted |= asked > m_asked.at(i);
        m_lost[i] = lost;
        m_asked[i] = asked;
        seen.rttMs = qMax(seen.rttMs, int(rtt / GST_MSECOND));
    }
    const bool wasPaced = paced();
    if (seen.lost)
        m_calm.restart();
    if (seen.lost || seen.retransmitted) {
        // A second sign of loss, a while after the first of its spell, shows a path that
        // loses packets; one alone may be a glitch (a socket buffer overrun on a busy
        // machine), not worth the latency of pictures shown at their time.
        if (!m_spell.isValid() || m_quiet.elapsed() >= m_policy.quietMs)
            m_spell.restart();
        else if (m_spell.elapsed() >= m_policy.confirmMs)
            m_lossy = true;
        m_quiet.restart();
    }
    seen.calmForMs = m_calm.elapsed();
    seen.quietForMs = m_quiet.elapsed();
    seen.heldForMs = m_held.elapsed();
    const int next = nextLatency(m_policy, m_latencyMs, seen);
    if (next == m_policy.baseMs)
        m_lossy = false;
    const bool joined = m_sinkJoined;
    m_sinkJoined = false;
    if (next == m_latencyMs && !joined && (m_lossy && next > m_policy.baseMs) == wasPaced)
        return;
    if (next > m_latencyMs)
        qDebug() << "RTCPeerConnection: packets lost, receive latency" << m_latencyMs << "->" << next << "ms";
    else if (next < m_latencyMs && next == m_policy.baseMs)
        qDebug() << "RTCPeerConnection: no packet lost for a while, receive latency" << m_latencyMs << "->" << next << "ms";
    else if (next < m_latencyMs)
        m_calm.restart(); // the next step down waits for another calm spell
    if (next != m_latencyMs) {
        m_latencyMs = next;
        m_held.restart();
        for (GstElement *jitterbuffer : qAsConst(m_jitterBuffers))
            g_object_set(jitterbuffer, "latency", guint(next), nullptr);
    }
    if (paced() != wasPaced)
        for (GstElement *sink : qAsConst(m_videoSinks))
            g_object_set(sink, "sync", gboolean(paced()), nullptr);
    if (((paced() && !wasPaced) || joined) && !m_videoSinks.isEmpty())
        qDebug() << "RTCPeerConnection: pictures of" << m_videoSinks.size() << "video sinks shown at their time";
    else if (!paced() && wasPaced && !m_videoSinks.isEmpty())
        qDebug() << "RTCPeerConnection: pictures shown as they come again";
    // The sinks wait for the pipeline's latency, which follows the jitter buffers' only
    // when it is computed again: a query through every element, made without our lock,
    // which streaming threads take. The pipeline is not freed before clear(), which
    // runs on this thread.
    GstElement *pipeline = m_pipeline;
    lock.unlock();
    if (pipeline)
        gst_bin_recalculate_latency(GST_BIN(pipeline));
}
