#include "gstsharedencoder.h"
#include "gstruntime.h"

#include <QDebug>
#include <QMutexLocker>
#include <QRandomGenerator>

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

int GstSharedEncoder::opusFrameMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("MIRAVA_OPUS_FRAME_MS", &ok);
    return ok && (value == 10 || value == 20 || value == 40 || value == 60) ? value : 60;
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
    // The payloader hands over each frame's packets as one list (its payload type, SSRC and
    // sequence numbers are stamped over per connection).
    const QByteArray packetSink = " ! appsink name=sink sync=false buffer-list=true";
    const QByteArray description = video
        ? source + "queue max-size-buffers=4 leaky=downstream "
              "! vp8enc name=enc deadline=1 cpu-used=8 threads=1 lag-in-frames=0 end-usage=cbr target-bitrate="
              + QByteArray::number(bitrateKbps * 1000) + " keyframe-max-dist=" + QByteArray::number(keyframeDistance)
              + " error-resilient=default ! rtpvp8pay name=pay picture-id-mode=15-bit" + packetSink
        : source + "queue max-size-buffers=8 leaky=downstream ! audioconvert ! opusenc name=enc frame-size=" + QByteArray::number(opusFrameMs())
              + " ! rtpopuspay name=pay" + packetSink;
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
    // The payloader packs one frame at a time and pushes its packets on at once, on this
    // thread: the frame going in says whether the packets coming out make a keyframe.
    GstElement *pay = gst_bin_get_by_name(GST_BIN(m_pipeline), "pay");
    GstPad *payIn = gst_element_get_static_pad(pay, "sink");
    gst_pad_add_probe(payIn, GST_PAD_PROBE_TYPE_BUFFER, [](GstPad *, GstPadProbeInfo *info, gpointer d) {
        GstBuffer *frame = GST_PAD_PROBE_INFO_BUFFER(info);
        static_cast<GstSharedEncoder *>(d)->m_packingKeyframe = !GST_BUFFER_FLAG_IS_SET(frame, GST_BUFFER_FLAG_DELTA_UNIT);
        return GST_PAD_PROBE_OK;
    }, this, nullptr);
    gst_object_unref(payIn);
    gst_object_unref(pay);
    GstElement *sink = gst_bin_get_by_name(GST_BIN(m_pipeline), "sink");
    GstAppSinkCallbacks callbacks {};
    callbacks.new_sample = [](GstAppSink *s, gpointer d) {
        if (GstSample *sample = gst_app_sink_pull_sample(s)) {
            if (GstBufferList *packets = gst_sample_get_buffer_list(sample)) {
                static_cast<GstSharedEncoder *>(d)->deliver(packets);
            } else if (GstBuffer *packet = gst_sample_get_buffer(sample)) {
                GstBufferList *one = gst_buffer_list_new_sized(1);
                gst_buffer_list_add(one, gst_buffer_ref(packet));
                static_cast<GstSharedEncoder *>(d)->deliver(one);
                gst_buffer_list_unref(one);
            }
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

struct GstSharedEncoder::Stamp
{
    quint8 payloadType = 0;
    quint32 ssrc = 0;
    quint16 nextSeqnum = 0; // advanced on the encoder's thread under the encoder's lock
};

static const char *const stampKey = "mirava-rtp-stamp";

void GstSharedEncoder::setRtpStamp(GstElement *appsrc, int payloadType, quint32 ssrc, quint16 firstSeqnum)
{
    auto *stamp = new Stamp;
    stamp->payloadType = quint8(payloadType & 0x7f);
    stamp->ssrc = ssrc;
    stamp->nextSeqnum = firstSeqnum;
    g_object_set_data_full(G_OBJECT(appsrc), stampKey, stamp, [](gpointer data) { delete static_cast<Stamp *>(data); });
}

quint16 GstSharedEncoder::nextRtpSeqnum(GstElement *appsrc)
{
    const auto *stamp = static_cast<const Stamp *>(g_object_get_data(G_OBJECT(appsrc), stampKey));
    return stamp ? stamp->nextSeqnum : 0;
}

// A connection's copy of one shared packet: a header of its own (payload type, SSRC and
// the next sequence number written over the payloader's) in front of the shared payload.
// Null for what is no RTP packet.
static GstBuffer *stampedPacket(GstBuffer *packet, quint8 payloadType, quint32 ssrc, quint16 seqnum)
{
    const guint pieces = gst_buffer_n_memory(packet);
    if (pieces == 0 || gst_buffer_get_size(packet) < 12)
        return nullptr;
    GstMemory *head = gst_buffer_peek_memory(packet, 0);
    GstBuffer *copy = nullptr;
    const bool headApart = gst_memory_get_sizes(head, nullptr, nullptr) >= 12;
    if (headApart) {
        // The payloaders write the header (and the payload descriptor) into a piece of its
        // own and add the frame's data after it.
        copy = gst_buffer_new();
        gst_buffer_copy_into(copy, packet, GST_BUFFER_COPY_FLAGS, 0, -1);
        gst_buffer_append_memory(copy, gst_memory_copy(head, 0, -1));
        for (guint i = 1; i < pieces; ++i)
            gst_buffer_append_memory(copy, gst_memory_ref(gst_buffer_peek_memory(packet, i)));
    } else {
        copy = gst_buffer_copy_deep(packet);
    }
    GstMapInfo map;
    if (!gst_buffer_map_range(copy, 0, headApart ? 1 : -1, &map, GST_MAP_READWRITE)) {
        gst_buffer_unref(copy);
        return nullptr;
    }
    guint8 *h = map.data;
    const bool rtp = map.size >= 12 && (h[0] & 0xc0) == 0x80;
    if (rtp) {
        h[1] = guint8((h[1] & 0x80) | payloadType); // the marker bit stays
        h[2] = guint8(seqnum >> 8);
        h[3] = guint8(seqnum);
        h[8] = guint8(ssrc >> 24);
        h[9] = guint8(ssrc >> 16);
        h[10] = guint8(ssrc >> 8);
        h[11] = guint8(ssrc);
    }
    gst_buffer_unmap(copy, &map);
    if (!rtp) {
        gst_buffer_unref(copy);
        return nullptr;
    }
    return copy;
}

void GstSharedEncoder::deliver(GstBufferList *packets)
{
    const bool keyframe = m_packingKeyframe.load();
    const guint count = gst_buffer_list_length(packets);
    QMutexLocker lock(&m_mutex);
    for (Tap &tap : m_taps) {
        if (tap.waitingForKeyframe && !keyframe)
            continue;
        tap.waitingForKeyframe = false;
        // Each connection stamps the packets with its own clock; the payload is shared.
        GstBufferList *own = gst_buffer_list_new_sized(count);
        for (guint i = 0; i < count; ++i) {
            if (GstBuffer *packet = stampedPacket(gst_buffer_list_get(packets, i), tap.stamp->payloadType,
                                                  tap.stamp->ssrc, tap.stamp->nextSeqnum)) {
                gst_buffer_list_add(own, packet);
                ++tap.stamp->nextSeqnum;
            }
        }
        if (gst_buffer_list_length(own) == 1) {
            gst_app_src_push_buffer(GST_APP_SRC(tap.source), gst_buffer_ref(gst_buffer_list_get(own, 0)));
            gst_buffer_list_unref(own);
        } else if (gst_buffer_list_length(own) > 1) {
            gst_app_src_push_buffer_list(GST_APP_SRC(tap.source), own);
        } else {
            gst_buffer_list_unref(own);
        }
    }
}

void GstSharedEncoder::addTap(GstElement *appsrc)
{
    {
        QMutexLocker lock(&m_mutex);
        Tap tap;
        tap.stamp = static_cast<Stamp *>(g_object_get_data(G_OBJECT(appsrc), stampKey));
        if (!tap.stamp) {
            // A source nobody stamped gets a stamp of its own.
            setRtpStamp(appsrc, 96, QRandomGenerator::global()->generate(), quint16(QRandomGenerator::global()->generate()));
            tap.stamp = static_cast<Stamp *>(g_object_get_data(G_OBJECT(appsrc), stampKey));
        }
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
