// The baseline: a broadcaster on bare webrtcbin that encodes per viewer, as one would
// write it without sharing an encoder: a pipeline per viewer with its own test sources,
// VP8 encoder (the backend's settings at 2000 kbit/s) and Opus encoder (the backend's
// packet length), and the backend's loss recovery.
#define GST_USE_UNSTABLE_API
#include "fanoutroles.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <map>

namespace {
// Passed as bare user data to the GStreamer callbacks, so it must outlive its running pipeline. It
// holds one reference to each element, dropped at the end of runBareBroadcaster.
struct BareViewer
{
    int index = 0;
    GstElement *pipeline = nullptr;
    GstElement *webrtc = nullptr;
};

// Called from webrtcbin's own thread, not the Qt main thread.
void onOfferCreated(GstPromise *promise, gpointer data)
{
    auto *viewer = static_cast<BareViewer *>(data);
    const GstStructure *reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription *offer = nullptr;
    if (reply)
        gst_structure_get(reply, "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    // The reply belongs to the promise, but the offer read from it is a copy of its own and stays
    // valid after this. It is still null if the promise ended without an offer.
    gst_promise_unref(promise);
    if (!offer)
        return;
    // Setting the local description lets ICE gathering begin. The null promise means that the
    // outcome is not waited for.
    g_signal_emit_by_name(viewer->webrtc, "set-local-description", offer, nullptr);
    gchar *text = gst_sdp_message_as_text(offer->sdp);
    sendLine("S " + QByteArray::number(viewer->index) + ' '
             + QJsonDocument(QJsonObject { { "type", "offer" }, { "sdp", QString::fromUtf8(text) } }).toJson(QJsonDocument::Compact));
    g_free(text);
    gst_webrtc_session_description_free(offer);
}

// The backend's sound packets: MIRAVA_OPUS_FRAME_MS (10, 20, 40 or 60), else 60 ms.
int opusFrameMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("MIRAVA_OPUS_FRAME_MS", &ok);
    return ok && (value == 10 || value == 20 || value == 40 || value == 60) ? value : 60;
}

BareViewer *startViewer(int index)
{
    auto *viewer = new BareViewer;
    viewer->index = index;
    GError *error = nullptr;
    // Both branches end at "w.", which requests a webrtcbin pad for each and so creates the video
    // and audio transceivers during parsing. The leaky queues drop their oldest buffers when
    // encoding falls behind: 4 pictures at 30 a second are about 133 ms, and 8 sound buffers of
    // 960 samples at 48 kHz are 160 ms. A key frame comes at least every 90 pictures, or 3 s.
    const QByteArray description =
        "webrtcbin name=w bundle-policy=max-bundle "
        "videotestsrc is-live=true pattern=0 horizontal-speed=2 ! video/x-raw,format=I420,width=320,height=240,framerate=30/1 "
        "! queue max-size-buffers=4 leaky=downstream ! vp8enc deadline=1 cpu-used=8 threads=1 lag-in-frames=0 end-usage=cbr "
        "target-bitrate=2000000 keyframe-max-dist=90 error-resilient=default ! rtpvp8pay pt=96 picture-id-mode=15-bit "
        "! application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000 ! w. "
        "audiotestsrc is-live=true wave=0 freq=440 volume=0.5 samplesperbuffer=960 ! audio/x-raw,format=S16LE,rate=48000,channels=1 "
        "! queue max-size-buffers=8 leaky=downstream ! audioconvert ! opusenc frame-size=" + QByteArray::number(opusFrameMs())
        + " ! rtpopuspay pt=97 "
        "! application/x-rtp,media=audio,encoding-name=OPUS,payload=97,clock-rate=48000,encoding-params=(string)2 ! w.";
    viewer->pipeline = gst_parse_launch(description.constData(), &error);
    // The caller does not store a null viewer, so a later "J" with the same index tries again.
    if (!viewer->pipeline) {
        qWarning("bare broadcaster: %s", error ? error->message : "no pipeline");
        g_clear_error(&error);
        delete viewer;
        return nullptr;
    }
    viewer->webrtc = gst_bin_get_by_name(GST_BIN(viewer->pipeline), "w");
    // The same loss recovery as the backend sends with: NACK/RTX on both, and ULPFEC in
    // RED on video when MIRAVA_FEC_PERCENTAGE asks for it (none by default).
    bool fecSet = false;
    const int fec = qEnvironmentVariableIntValue("MIRAVA_FEC_PERCENTAGE", &fecSet);
    GArray *transceivers = nullptr;
    g_signal_emit_by_name(viewer->webrtc, "get-transceivers", &transceivers);
    // Set before the pipeline plays, so that the first offer already says send-only and carries
    // the loss recovery.
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
        auto *transceiver = g_array_index(transceivers, GstWebRTCRTPTransceiver *, i);
        GstWebRTCKind kind = GST_WEBRTC_KIND_UNKNOWN;
        g_object_get(transceiver, "kind", &kind, nullptr);
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY, "do-nack", TRUE, nullptr);
        // Only a transceiver known to be audio is left out; one whose kind is still unknown gets
        // the correction as well. Values outside 1 to 100 leave it off.
        if (kind != GST_WEBRTC_KIND_AUDIO && fecSet && fec > 0 && fec <= 100)
            g_object_set(transceiver, "fec-type", GST_WEBRTC_FEC_TYPE_ULP_RED, "fec-percentage", guint(fec), nullptr);
    }
    if (transceivers)
        g_array_unref(transceivers);
    // Connected before the pipeline starts, or the first request to negotiate could be missed and
    // no offer would be made.
    g_signal_connect(viewer->webrtc, "on-negotiation-needed", G_CALLBACK(+[](GstElement *webrtc, gpointer data) {
        g_signal_emit_by_name(webrtc, "create-offer", nullptr,
                              gst_promise_new_with_change_func(onOfferCreated, data, nullptr));
    }), viewer);
    // Candidates go out one by one as they are found, with the index of their media section,
    // instead of being collected into the offer.
    g_signal_connect(viewer->webrtc, "on-ice-candidate", G_CALLBACK(+[](GstElement *, guint mline, gchar *candidate, gpointer data) {
        sendLine("S " + QByteArray::number(static_cast<BareViewer *>(data)->index) + ' '
                 + QJsonDocument(QJsonObject { { "candidate", QString::fromUtf8(candidate) }, { "sdpMLineIndex", int(mline) } })
                       .toJson(QJsonDocument::Compact));
    }), viewer);
    gst_element_set_state(viewer->pipeline, GST_STATE_PLAYING);
    return viewer;
}

// Takes an answer or a candidate. Text that is not a JSON object parses to an empty one and is
// ignored.
void applyFromViewer(BareViewer *viewer, const QByteArray &json)
{
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    if (object.value("type").toString() == QLatin1String("answer")) {
        GstSDPMessage *sdp = nullptr;
        gst_sdp_message_new_from_text(object.value("sdp").toString().toUtf8().constData(), &sdp);
        // The description takes over the parsed SDP, so freeing the answer frees both.
        GstWebRTCSessionDescription *answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
        g_signal_emit_by_name(viewer->webrtc, "set-remote-description", answer, nullptr);
        gst_webrtc_session_description_free(answer);
    } else if (object.contains("candidate")) {
        // The signal reads its arguments as varargs, so the index must be passed as exactly a
        // guint.
        g_signal_emit_by_name(viewer->webrtc, "add-ice-candidate", guint(object.value("sdpMLineIndex").toInt()),
                              object.value("candidate").toString().toUtf8().constData());
    }
}
}

int runBareBroadcaster()
{
    gst_init(nullptr, nullptr);
    std::map<int, BareViewer *> viewers;
    QObject app;
    readLines(&app, [&](const QByteArray &line) {
        const QList<QByteArray> parts = line.split(' ');
        if (line.startsWith("J ")) {
            // A missing or unreadable number reads as viewer 0. A repeated "J" for a viewer that
            // already runs does nothing.
            const int i = parts.value(1).toInt();
            if (!viewers.count(i))
                if (BareViewer *viewer = startViewer(i))
                    viewers[i] = viewer;
        } else if (line.startsWith("S ")) {
            // The JSON may hold spaces, so it is cut from the line and not from the parts: in "S
            // 12 {...}" the search from position 2 finds the space at 4, and the text starts at 5.
            auto found = viewers.find(parts.value(1).toInt());
            if (found != viewers.end())
                applyFromViewer(found->second, line.mid(line.indexOf(' ', 2) + 1));
        } else if (line.startsWith("M ")) {
            measure(parts.value(1).toInt());
        } else if (line == "Q") {
            QCoreApplication::exit(0);
        }
    });
    const int code = QCoreApplication::exec();
    for (auto &entry : viewers) {
        // Going to NULL stops the streaming threads first; the callbacks use the viewer, so it is
        // deleted last.
        gst_element_set_state(entry.second->pipeline, GST_STATE_NULL);
        gst_object_unref(entry.second->webrtc);
        gst_object_unref(entry.second->pipeline);
        delete entry.second;
    }
    return code;
}
