#include "gstlatencyadapter.h"

#include <QDebug>
#include <QMutexLocker>

#include <gst/gst.h>

int GstLatencyAdapter::nextLatency(const Policy &policy, int currentMs, bool lost, int rttMs, qint64 calmForMs)
{
    if (lost) {
        // A retransmission needs the NACK's way there, the packet's way back and the
        // report's scheduling: two round trips cover it; before the first measure, 150 ms.
        const int wanted = qBound(policy.baseMs, 2 * (rttMs > 0 ? rttMs : 150) + policy.marginMs, policy.maxMs);
        return qMax(currentMs, wanted);
    }
    if (calmForMs >= policy.calmMs)
        return qMax(policy.baseMs, currentMs - policy.stepDownMs);
    return currentMs;
}

GstLatencyAdapter::GstLatencyAdapter(const Policy &policy, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_policy(policy)
    , m_latencyMs(policy.baseMs)
{
    m_calm.start();
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GstLatencyAdapter::check);
    m_timer.start();
}

GstLatencyAdapter::~GstLatencyAdapter()
{
    clear();
}

void GstLatencyAdapter::addJitterBuffer(GstElement *jitterbuffer)
{
    QMutexLocker lock(&m_mutex);
    m_jitterBuffers.append(GST_ELEMENT(gst_object_ref(jitterbuffer)));
    m_lost.append(0);
    g_object_set(jitterbuffer, "latency", guint(m_latencyMs), nullptr);
}

void GstLatencyAdapter::clear()
{
    QMutexLocker lock(&m_mutex);
    for (GstElement *jitterbuffer : qAsConst(m_jitterBuffers))
        gst_object_unref(jitterbuffer);
    m_jitterBuffers.clear();
    m_lost.clear();
    m_latencyMs = m_policy.baseMs;
}

void GstLatencyAdapter::check()
{
    QMutexLocker lock(&m_mutex);
    bool lost = false;
    int rttMs = 0;
    for (int i = 0; i < m_jitterBuffers.size(); ++i) {
        GstStructure *stats = nullptr;
        g_object_get(m_jitterBuffers.at(i), "stats", &stats, nullptr);
        if (!stats)
            continue;
        guint64 count = 0, rtt = 0;
        gst_structure_get_uint64(stats, "num-lost", &count);
        gst_structure_get_uint64(stats, "rtx-rtt", &rtt);
        gst_structure_free(stats);
        lost |= count > m_lost.at(i);
        m_lost[i] = count;
        rttMs = qMax(rttMs, int(rtt / GST_MSECOND));
    }
    if (lost)
        m_calm.restart();
    const int next = nextLatency(m_policy, m_latencyMs, lost, rttMs, m_calm.elapsed());
    if (next == m_latencyMs)
        return;
    if (next > m_latencyMs)
        qDebug() << "RTCPeerConnection: packets lost, receive latency" << m_latencyMs << "->" << next << "ms";
    else
        m_calm.restart(); // the next step down waits for another calm spell
    m_latencyMs = next;
    for (GstElement *jitterbuffer : qAsConst(m_jitterBuffers))
        g_object_set(jitterbuffer, "latency", guint(next), nullptr);
}
