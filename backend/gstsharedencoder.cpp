#include "gstsharedencoder.h"
#include "gstruntime.h"

#include <QDebug>
#include <QMutexLocker>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

int GstSharedEncoder::defaultMinKeyframeIntervalMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("MIRAVA_MIN_KEYFRAME_INTERVAL_MS", &ok);
    return ok && value >= 0 && value <= 60000 ? value : 1000;
}

GstSharedEncoder::GstSharedEncoder(bool video, const QByteArray &rawCaps, int bitrateKbps, int keyframeDistance,
                                   int minKeyframeIntervalMs)
    : m_video(video)
    , m_minIntervalNs(qint64(minKeyframeIntervalMs) * GST_MSECOND)
{
    if (!GstRuntime::ensure())
        return;
    // The encoder is fed from another pipeline's thread; a late frame is dropped before it
    // (the newest picture matters), never an encoded one after it, which would break the
    // pictures that follow it until the next keyframe.
    const QByteArray source = "appsrc name=src is-live=true do-timestamp=true format=time max-buffers=4 "
                              "leaky-type=downstream caps=\"" + rawCaps + "\" ! ";
    const QByteArray description = video
        ? source + "queue max-size-buffers=4 leaky=downstream "
              "! vp8enc name=enc deadline=1 cpu-used=8 threads=1 lag-in-frames=0 end-usage=cbr target-bitrate="
              + QByteArray::number(bitrateKbps * 1000) + " keyframe-max-dist=" + QByteArray::number(keyframeDistance)
              + " error-resilient=default ! appsink name=sink sync=false"
        : source + "queue max-size-buffers=8 leaky=downstream ! audioconvert ! opusenc name=enc ! appsink name=sink sync=false";
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (!pipeline) {
        qDebug() << "Encoder could not be built:" << (error ? error->message : "");
        g_clear_error(&error);
        return;
    }
    g_clear_error(&error);
    m_pipeline = pipeline;
    GstRuntime::trackPipeline(m_pipeline);
    m_source = gst_bin_get_by_name(GST_BIN(m_pipeline), "src");
    m_encoder = gst_bin_get_by_name(GST_BIN(m_pipeline), "enc");
    gst_object_unref(m_source);
    gst_object_unref(m_encoder);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample = [](GstAppSink *s, gpointer d) {
        if (GstSample *sample = gst_app_sink_pull_sample(s)) {
            if (GstBuffer *buffer = gst_sample_get_buffer(sample))
                static_cast<GstSharedEncoder *>(d)->deliver(buffer);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    gst_object_unref(sink);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qDebug() << "Encoder could not start";
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
    }
}

GstSharedEncoder::~GstSharedEncoder()
{
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL); // joins its streaming thread
        gst_object_unref(m_pipeline);
    }
    for (const Tap &tap : qAsConst(m_taps))
        gst_object_unref(tap.source);
}

void GstSharedEncoder::push(GstBuffer *raw)
{
    if (!m_pipeline)
        return;
    forceKeyframeIfDue();
    // The encoder stamps frames with its own clock.
    GstBuffer *copy = gst_buffer_copy(raw);
    GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
    GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
    gst_app_src_push_buffer(GST_APP_SRC(m_source), copy);
}

void GstSharedEncoder::requestKeyframe()
{
    if (m_video)
        m_keyframeWanted = true;
}

// On the capture's thread, before a frame goes in: the frame that follows is a keyframe.
void GstSharedEncoder::forceKeyframeIfDue()
{
    if (!m_keyframeWanted.load())
        return;
    const qint64 now = g_get_monotonic_time() * 1000;
    const qint64 last = m_lastForcedNs.load();
    if (last >= 0 && now - last < m_minIntervalNs)
        return; // answered when the interval ends
    m_keyframeWanted = false;
    m_lastForcedNs = now;
    ++m_forced;
    GstPad *pad = gst_element_get_static_pad(m_encoder, "src");
    gst_pad_send_event(pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
    gst_object_unref(pad);
}

void GstSharedEncoder::deliver(GstBuffer *encoded)
{
    const bool keyframe = !GST_BUFFER_FLAG_IS_SET(encoded, GST_BUFFER_FLAG_DELTA_UNIT);
    QMutexLocker lock(&m_mutex);
    for (Tap &tap : m_taps) {
        if (tap.waitingForKeyframe && !keyframe)
            continue;
        tap.waitingForKeyframe = false;
        // Each connection stamps the frame with its own clock; the data is shared.
        GstBuffer *copy = gst_buffer_copy(encoded);
        GST_BUFFER_PTS(copy) = GST_CLOCK_TIME_NONE;
        GST_BUFFER_DTS(copy) = GST_CLOCK_TIME_NONE;
        gst_app_src_push_buffer(GST_APP_SRC(tap.source), copy);
    }
}

void GstSharedEncoder::addTap(GstElement *appsrc)
{
    {
        QMutexLocker lock(&m_mutex);
        Tap tap;
        tap.source = GST_ELEMENT(gst_object_ref(appsrc));
        tap.waitingForKeyframe = m_video;
        m_taps.append(tap);
    }
    // The others go on with their pictures; the newcomer starts at the next keyframe.
    requestKeyframe();
}

bool GstSharedEncoder::removeTap(GstElement *appsrc)
{
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < m_taps.size(); ++i) {
        if (m_taps.at(i).source == appsrc) {
            gst_object_unref(m_taps.at(i).source);
            m_taps.removeAt(i);
            return true;
        }
    }
    return false;
}

bool GstSharedEncoder::hasTaps()
{
    QMutexLocker lock(&m_mutex);
    return !m_taps.isEmpty();
}
