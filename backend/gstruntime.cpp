/*
 * Starts GStreamer once and keeps the process-wide settings and the pipeline count the backend
 * reads. Results that cost something to find, the start and the audio sink, are worked out under a
 * mutex on first use and then kept; the count and the grace time are plain atomics.
 */
#include "gstruntime.h"

#include <QAtomicInt>
#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

#include <gst/gst.h>

namespace GstRuntime {

bool ensure()
{
    static QMutex mutex;
    static int state = 0; // 0 unknown, 1 ready, -1 failed
    QMutexLocker lock(&mutex);
    // A failure is kept too: later calls return false without trying again.
    if (state == 0) {
        GError *error = nullptr;
        if (gst_init_check(nullptr, nullptr, &error)) {
            state = 1;
        } else {
            qDebug() << "GStreamer could not start:" << (error ? error->message : "");
            state = -1;
        }
        g_clear_error(&error);
    }
    return state == 1;
}

bool forceTestSources()
{
    return qEnvironmentVariable("MIRAVA_CAPTURE_SOURCE") == QLatin1String("test");
}

QByteArray audioSinkFactory()
{
    static QMutex mutex;
    static QByteArray chosen;
    QMutexLocker lock(&mutex);
    if (!chosen.isEmpty())
        return chosen;
    QByteArray wanted = qgetenv("MIRAVA_AUDIO_SINK");
    if (wanted.isEmpty())
        wanted = "pulsesink";
    // Probe once: an unreachable sound server must not stall every received stream.
    if (GstElement *probe = gst_element_factory_make(wanted.constData(), nullptr)) {
        const bool ok = gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
        // An element must be back in NULL before its last reference goes, even after a failed
        // state change.
        gst_element_set_state(probe, GST_STATE_NULL);
        gst_object_unref(probe);
        if (ok)
            chosen = wanted;
    }
    if (chosen.isEmpty()) {
        qDebug() << "No audio output available, received sound is not played";
        chosen = "fakesink";
    }
    return chosen;
}

static QAtomicInt s_livePipelines;

void trackPipeline(GstElement *pipeline)
{
    s_livePipelines.ref();
    g_object_weak_ref(G_OBJECT(pipeline), [](gpointer, GObject *) { s_livePipelines.deref(); }, nullptr);
}

int livePipelines()
{
    return s_livePipelines.loadRelaxed();
}

int rtpLatencyMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("MIRAVA_RTP_LATENCY", &ok);
    // Values out of range are not clamped: 2500 gives 100, as does text that is no number.
    return ok && value >= 0 && value <= 2000 ? value : 100;
}

static QAtomicInt s_streamGraceMs { 30000 };

int streamGraceMs()
{
    return s_streamGraceMs.loadRelaxed();
}

void setStreamGraceMs(int ms)
{
    // Clamped, unlike the latency: 700000 becomes 600000 and -5 becomes 0.
    s_streamGraceMs.storeRelaxed(qBound(0, ms, 600000));
}

} // namespace GstRuntime
