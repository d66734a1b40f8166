#include "gstfecadapter.h"

#include <QDebug>

#include <gst/gst.h>
#include <gst/webrtc/webrtc.h>

GstFecAdapter::GstFecAdapter(int maxPercentage, int quietMs, int intervalMs, QObject *parent)
    : QObject(parent)
    , m_max(maxPercentage)
    , m_quietMs(quietMs)
{
    m_quiet.start();
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &GstFecAdapter::check);
    m_timer.start();
}

GstFecAdapter::~GstFecAdapter()
{
    clear();
}

void GstFecAdapter::setWebrtc(GstElement *webrtc)
{
    if (m_webrtc)
        gst_object_unref(m_webrtc);
    m_webrtc = webrtc ? GST_ELEMENT(gst_object_ref(webrtc)) : nullptr;
}

void GstFecAdapter::addTransceiver(GstWebRTCRTPTransceiver *transceiver)
{
    if (m_transceivers.contains(transceiver))
        return;
    m_transceivers.append(GST_WEBRTC_RTP_TRANSCEIVER(gst_object_ref(transceiver)));
    g_object_set(transceiver, "fec-percentage", guint(m_percentage), nullptr);
}

void GstFecAdapter::clear()
{
    for (GstWebRTCRTPTransceiver *transceiver : qAsConst(m_transceivers))
        gst_object_unref(transceiver);
    m_transceivers.clear();
    setWebrtc(nullptr);
    m_requests = 0;
    m_percentage = 0;
}

void GstFecAdapter::check()
{
    if (!m_webrtc || m_transceivers.isEmpty())
        return;
    // webrtcbin makes one RTX sender per session (one with a bundle) when it is needed.
    quint64 requests = 0;
    GstIterator *it = gst_bin_iterate_recurse(GST_BIN(m_webrtc));
    GValue item = G_VALUE_INIT;
    bool counted = false;
    for (bool done = false; !done;) {
        switch (gst_iterator_next(it, &item)) {
        case GST_ITERATOR_OK: {
            GstElement *element = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory *factory = gst_element_get_factory(element);
            if (factory && g_str_equal(GST_OBJECT_NAME(factory), "rtprtxsend")) {
                guint count = 0;
                g_object_get(element, "num-rtx-requests", &count, nullptr);
                requests += count;
            }
            g_value_reset(&item);
            break;
        }
        case GST_ITERATOR_RESYNC: // an element came or went on a streaming thread: count again
            gst_iterator_resync(it);
            requests = 0;
            break;
        case GST_ITERATOR_DONE:
            counted = done = true;
            break;
        case GST_ITERATOR_ERROR:
            done = true;
            break;
        }
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    if (!counted)
        return;
    const bool asked = requests > m_requests;
    m_requests = requests;
    if (asked)
        m_quiet.restart();
    const int next = nextPercentage(m_max, m_percentage, asked, m_quiet.elapsed(), m_quietMs);
    if (next == m_percentage)
        return;
    qDebug().noquote() << QStringLiteral("RTCPeerConnection: the receiver %1, forward error correction %2 -> %3 %")
                              .arg(next > 0 ? QStringLiteral("loses packets") : QStringLiteral("has lost none for a while"))
                              .arg(m_percentage)
                              .arg(next);
    m_percentage = next;
    for (GstWebRTCRTPTransceiver *transceiver : qAsConst(m_transceivers))
        g_object_set(transceiver, "fec-percentage", guint(next), nullptr);
}
