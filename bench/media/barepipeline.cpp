/*
 * Runs a sending and a receiving webrtcbin inside one pipeline and times the first decoded
 * picture. The constructor builds the pipeline, connects the signals and starts it;
 * runUntilFirstFrame() then hands the offer and the answer across by itself. Pads that appear on
 * the receiver get their decoders in onPad(), whose appsink callback fills the first-frame time
 * and the frame count in Private. That callback runs on a streaming thread while the caller polls,
 * which is why those two fields are atomic.
 */
#include "barepipeline.h"

#define GST_USE_UNSTABLE_API
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <chrono>

struct BarePipeline::Private
{
    GstElement *pipeline = nullptr;
    GstElement *sender = nullptr;
    GstElement *receiver = nullptr;
    // Stays -1 until a picture arrives, then holds nanoseconds on `clock`.
    std::atomic<qint64> firstFrameNs { -1 };
    std::atomic<int> frames { 0 };
    QElapsedTimer clock;
};

// Connected once in each direction with the opposite element as user data, so a candidate found by
// one side goes straight to the other.
static void onCandidate(GstElement *, guint mline, gchar *candidate, gpointer other)
{
    g_signal_emit_by_name(other, "add-ice-candidate", mline, candidate);
}

static void onPad(GstElement *, GstPad *pad, gpointer data)
{
    auto *d = static_cast<BarePipeline::Private *>(data);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstCaps *caps = gst_pad_get_current_caps(pad);
    const char *encoding = gst_structure_get_string(gst_caps_get_structure(caps, 0), "encoding-name");
    // Whatever is not VP8 is taken for the Opus stream, the only other payload this pipeline
    // sends.
    const bool video = g_strcmp0(encoding, "VP8") == 0;
    gst_caps_unref(caps);
    GstElement *bin = gst_parse_bin_from_description(video
        ? "queue ! rtpvp8depay ! vp8dec ! videoconvert ! video/x-raw,format=I420 ! appsink name=sink sync=false max-buffers=1 drop=true"
        : "queue ! rtpopusdepay ! opusdec ! audioconvert ! audioresample ! level ! fakesink sync=true", TRUE, nullptr);
    // Only the video description names an element "sink"; for audio this is null and no callback
    // is installed.
    if (GstElement *sink = gst_bin_get_by_name(GST_BIN(bin), "sink")) {
        GstAppSinkCallbacks callbacks {};
        callbacks.new_sample = [](GstAppSink *s, gpointer data) {
            auto *d = static_cast<BarePipeline::Private *>(data);
            GstSample *sample = gst_app_sink_pull_sample(s);
            // A failed exchange overwrites `none`, so it must start at -1 for each sample; only
            // the first sample then stores its time.
            qint64 none = -1;
            d->firstFrameNs.compare_exchange_strong(none, d->clock.nsecsElapsed());
            ++d->frames;
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, d, nullptr);
        gst_object_unref(sink);
    }
    gst_bin_add(GST_BIN(d->pipeline), bin);
    // A child added to a running pipeline does not follow its state by itself; without this the
    // decoders would not start.
    gst_element_sync_state_with_parent(bin);
    GstPad *in = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, in);
    gst_object_unref(in);
}

BarePipeline::BarePipeline(int frameRate, int latencyMs)
    : d(new Private)
{
    gst_init(nullptr, nullptr);
    // The keyframe distance counts frames, not seconds: 15 fps gives 45, 2 fps gives 6, and qMax
    // keeps it at 2 or more.
    const QByteArray description = QStringLiteral(
        "webrtcbin name=send bundle-policy=max-bundle latency=%2 "
        "webrtcbin name=recv bundle-policy=max-bundle latency=%2 "
        "videotestsrc is-live=true pattern=smpte horizontal-speed=2 ! videoconvert ! videoscale ! videorate "
        "! video/x-raw,format=I420,width=320,height=240,framerate=%1/1 "
        // The encoder settings of the program's own sender (a keyframe every 3 s, no
        // look-ahead), so that neither side waits longer for its first keyframe.
        "! vp8enc deadline=1 cpu-used=8 threads=1 lag-in-frames=0 end-usage=cbr target-bitrate=300000 "
        "keyframe-max-dist=%3 error-resilient=default "
        "! rtpvp8pay pt=96 ! application/x-rtp,media=video,encoding-name=VP8,payload=96 ! send. "
        "audiotestsrc is-live=true wave=sine volume=0.5 samplesperbuffer=960 ! audioconvert ! audioresample "
        "! audio/x-raw,rate=48000,channels=1 ! level ! opusenc ! rtpopuspay pt=97 "
        "! application/x-rtp,media=audio,encoding-name=OPUS,payload=97 ! send.")
        .arg(frameRate).arg(latencyMs).arg(qMax(2, frameRate * 3)).toUtf8();
    d->pipeline = gst_parse_launch(description.constData(), nullptr);
    d->sender = gst_bin_get_by_name(GST_BIN(d->pipeline), "send");
    d->receiver = gst_bin_get_by_name(GST_BIN(d->pipeline), "recv");
    // The handlers go in before the pipeline plays, so no early candidate or pad is missed.
    g_signal_connect(d->sender, "on-ice-candidate", G_CALLBACK(onCandidate), d->receiver);
    g_signal_connect(d->receiver, "on-ice-candidate", G_CALLBACK(onCandidate), d->sender);
    g_signal_connect(d->receiver, "pad-added", G_CALLBACK(onPad), d);
    gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
}

BarePipeline::~BarePipeline()
{
    // Going to NULL stops the streaming threads, so no callback can still use `d` when it is
    // deleted below.
    gst_element_set_state(d->pipeline, GST_STATE_NULL);
    gst_object_unref(d->sender);
    gst_object_unref(d->receiver);
    gst_object_unref(d->pipeline);
    delete d;
}

// Blocks until the promise is answered and consumes it. The description is a copy taken from the
// reply, so it outlives the promise and the caller must free it.
static GstWebRTCSessionDescription *await(GstPromise *promise, const char *field)
{
    gst_promise_wait(promise);
    GstWebRTCSessionDescription *description = nullptr;
    gst_structure_get(gst_promise_get_reply(promise), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr);
    gst_promise_unref(promise);
    return description;
}

double BarePipeline::runUntilFirstFrame(int timeoutMs)
{
    d->clock.start();
    GstPromise *promise = gst_promise_new();
    g_signal_emit_by_name(d->sender, "create-offer", nullptr, promise);
    GstWebRTCSessionDescription *offer = await(promise, "offer");
    g_signal_emit_by_name(d->sender, "set-local-description", offer, nullptr);
    g_signal_emit_by_name(d->receiver, "set-remote-description", offer, nullptr);
    gst_webrtc_session_description_free(offer);
    promise = gst_promise_new();
    g_signal_emit_by_name(d->receiver, "create-answer", nullptr, promise);
    GstWebRTCSessionDescription *answer = await(promise, "answer");
    g_signal_emit_by_name(d->receiver, "set-local-description", answer, nullptr);
    g_signal_emit_by_name(d->sender, "set-remote-description", answer, nullptr);
    gst_webrtc_session_description_free(answer);
    // The callback takes the time itself, so this 1 ms poll does not blur the result. The timeout
    // counts from before the offer, so negotiation uses up part of it.
    while (d->firstFrameNs.load() < 0 && d->clock.elapsed() < timeoutMs)
        QThread::msleep(1);
    const qint64 first = d->firstFrameNs.load();
    return first < 0 ? -1.0 : first / 1e6;
}

// Counts from construction, so a rate over a window needs the difference of two readings.
int BarePipeline::framesDecoded() const
{
    return d->frames.load();
}
