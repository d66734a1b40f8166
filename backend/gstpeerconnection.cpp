#include "gstpeerconnection.h"
#include "gstcapturesettings.h"
#include "gstlocalmediastream.h"
#include "gstremotemediastream.h"
#include "gstruntime.h"
#include "gstsignaling.h"
#include "gststunselector.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMutexLocker>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSet>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

// Whether webrtcbin answered a promise with an error, and its text. A promise that
// succeeded or was interrupted by close() has not failed.
static bool promiseFailed(GstPromise *promise, QString *message)
{
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return false;
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (!reply || !gst_structure_has_field(reply, "error"))
        return false;
    GError *error = nullptr;
    gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
    *message = QString::fromUtf8(error ? error->message : "refused");
    g_clear_error(&error);
    return true;
}

// The msid of a track that belongs to no stream.
static const char *const noStream = "-";

// Share of FEC packets a sending video m-line adds (ULPFEC in RED) while its receiver
// loses packets, in percent; 0 leaves FEC out of the descriptions. At 5 % loss with 50 ms
// each way, a browser viewer (Debian's Chromium) showed 0.64 of the unimpaired frames
// with retransmissions alone and 0.96 with a share of 50.
static int fecPercentage()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("MIRAVA_FEC_PERCENTAGE", &ok);
    return ok && value >= 0 && value <= 100 ? value : 50;
}

// What makes a lossy path bearable, on both sides of every transceiver: lost packets are
// asked for again (NACK) and resent on their own stream (RTX); video also negotiates
// forward error correction (ULPFEC in RED), which repairs a loss without waiting a round
// trip; senders add it only while their receiver loses packets (GstFecAdapter).
// Keyframe requests (PLI/FIR) are the depayloader's (request-keyframe) and reach the
// sending encoder as upstream force-key-unit events.
static void enableLossRecovery(GstWebRTCRTPTransceiver *transceiver, bool video)
{
    g_object_set(transceiver, "do-nack", TRUE, nullptr);
    static const int fec = fecPercentage();
    if (video && fec > 0)
        g_object_set(transceiver, "fec-type", GST_WEBRTC_FEC_TYPE_ULP_RED, "fec-percentage", 0u, nullptr);
}

// The shortest report interval of a connection that only sends, in ms:
// MIRAVA_SENDING_RTCP_INTERVAL_MS (100..5000), else 100, as one that receives.
static guint64 sendingRtcpIntervalMs()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("MIRAVA_SENDING_RTCP_INTERVAL_MS", &ok);
    return ok && value >= 100 && value <= 5000 ? guint64(value) : 100;
}

// RTCP as a lossy path needs it. rtpsession's defaults (a regular report every few seconds
// at this bandwidth, early feedback only once in between) hold a NACK back until its
// retransmission is too late for the jitter buffer, so losses became freezes. Reports at
// most every 100 ms with room for them let NACKs and keyframe requests go out at once.
// A connection that only sends makes none of those, and a broadcaster pays for its
// reports once per viewer, so their interval is a setting of its own; it stays at 100 ms
// by default, since at 10 % loss bench/network showed fewer frames with 1 s (8.1 and 9.4
// frames/s against 9.9 to 10.3). It turns prompt on the first new source after the
// connection has begun to receive.
static void tuneRtcp(GstElement *rtpbin, guint session, guint, gpointer receivesMedia)
{
    GObject *internal = nullptr;
    g_signal_emit_by_name(rtpbin, "get-internal-session", session, &internal);
    if (!internal)
        return;
    static const guint64 sendingMs = sendingRtcpIntervalMs();
    const guint64 intervalMs = static_cast<std::atomic<bool> *>(receivesMedia)->load() ? 100 : sendingMs;
    g_object_set(internal, "rtcp-min-interval", intervalMs * GST_MSECOND, "rtcp-rr-bandwidth", 16000,
                 "rtcp-rs-bandwidth", 16000, nullptr);
    g_object_unref(internal);
}

namespace {
// What a description promise reports to.
struct PromiseTarget
{
    GstPeerConnection *connection;
    const char *operation;
    const char *log;
};
}

// A promise that reports failure to the connection: webrtcbin answers refused
// descriptions through it.
static GstPromise *reportingPromise(GstPeerConnection *connection, const char *operation, const char *log)
{
    return gst_promise_new_with_change_func([](GstPromise *promise, gpointer raw) {
        auto *target = static_cast<PromiseTarget *>(raw);
        QString message;
        if (promiseFailed(promise, &message)) {
            qDebug() << target->log << message;
            target->connection->reportFailure(target->operation, message);
        }
        gst_promise_unref(promise);
    }, new PromiseTarget { connection, operation, log }, [](gpointer raw) { delete static_cast<PromiseTarget *>(raw); });
}

GstPeerConnection::GstPeerConnection(const QString &iceServers, GstStunSelector *stun, QObject *parent)
    : RTCPeerConnectionWrapperInterface(parent)
    , m_ice(GstIceConfig::fromJson(iceServers))
    , m_stun(stun)
    , m_latency(GstLatencyAdapter::Policy { GstRuntime::rtpLatencyMs() }, 200)
    , m_fec(fecPercentage(), 10000, 1000)
{
    // A choice that arrives after the pipeline was built serves the streams gathered later.
    if (m_stun)
        connect(m_stun, &GstStunSelector::chosen, this, [this](const QStringList &servers, const QString &server) {
            if (m_webrtc && !m_haveStun && servers == m_ice.stunServers && !server.isEmpty()) {
                const QByteArray uri = ("stun://" + server).toUtf8();
                g_object_set(m_webrtc, "stun-server", uri.constData(), nullptr);
                m_haveStun = true;
            }
        });
}

GstPeerConnection::~GstPeerConnection()
{
    close();
}

void GstPeerConnection::reportFailure(const char *operation, const QString &message)
{
    const QJsonObject failure { { QStringLiteral("operation"), QString::fromLatin1(operation) },
                                { QStringLiteral("message"), message } };
    const QString json = QString::fromUtf8(QJsonDocument(failure).toJson(QJsonDocument::Compact));
    const quint64 generation = m_generation.load();
    QMetaObject::invokeMethod(this, [this, json, generation] {
        if (generation == m_generation.load())
            emit error(json);
    }, Qt::QueuedConnection);
}

bool GstPeerConnection::ensurePipeline()
{
    if (m_pipeline)
        return true;
    if (!GstRuntime::ensure())
        return false;
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc) {
        qDebug() << "RTCPeerConnection: webrtcbin is not installed";
        reportFailure("connection", QStringLiteral("webrtcbin is not installed"));
        return false;
    }
    ++m_generation;
    m_pipeline = gst_pipeline_new("connection");
    GstRuntime::trackPipeline(m_pipeline);
    g_object_set(m_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE,
                 "latency", guint(GstRuntime::rtpLatencyMs()), nullptr);
    gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
    m_latency.setPipeline(m_pipeline);
    m_fec.setWebrtc(m_webrtc);
    if (GstElement *rtpbin = gst_bin_get_by_name(GST_BIN(m_webrtc), "rtpbin")) {
        g_signal_connect(rtpbin, "on-new-ssrc", G_CALLBACK(tuneRtcp), &m_receivesMedia);
        g_signal_connect(rtpbin, "new-jitterbuffer", G_CALLBACK(+[](GstElement *, GstElement *jitterbuffer, guint, guint,
                                                                     gpointer adapter) {
            static_cast<GstLatencyAdapter *>(adapter)->addJitterBuffer(jitterbuffer);
        }), &m_latency);
        gst_object_unref(rtpbin);
    } else {
        qDebug() << "RTCPeerConnection: webrtcbin has no rtpbin; RTCP keeps its defaults";
    }
    configureIce();
    g_signal_connect(m_webrtc, "on-ice-candidate", G_CALLBACK(&GstPeerConnection::onIceCandidate), this);
    g_signal_connect(m_webrtc, "pad-added", G_CALLBACK(&GstPeerConnection::onPadAdded), this);

    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, [](GstBus *, GstMessage *message, gpointer data) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ELEMENT:
            GstMediaStream::deliverLevelMessage(message);
            break;
        case GST_MESSAGE_ERROR: {
            GError *error = nullptr;
            gchar *details = nullptr;
            gst_message_parse_error(message, &error, &details);
            qDebug() << "RTCPeerConnection: pipeline error:" << (error ? error->message : "") << "from"
                     << GST_OBJECT_NAME(GST_MESSAGE_SRC(message)) << (details ? details : "");
            g_free(details);
            static_cast<GstPeerConnection *>(data)->reportFailure("connection",
                                                                  QString::fromUtf8(error ? error->message : ""));
            g_clear_error(&error);
            break;
        }
        default:
            break;
        }
        gst_message_unref(message);
        return GST_BUS_DROP;
    }, this, nullptr);
    gst_object_unref(bus);

    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qDebug() << "RTCPeerConnection: the connection could not start";
        reportFailure("connection", QStringLiteral("the connection could not start"));
        close();
        return false;
    }
    return true;
}

// The ICE servers were given at creation. The STUN server is the first of the list that
// answers (chosen once per list, see GstStunSelector); nothing waits for the choice, as
// candidates trickle. Every TURN server is offered; with the relay-only policy only
// relayed candidates are gathered.
void GstPeerConnection::configureIce()
{
    m_haveStun = false;
    const QString stun = m_stun ? m_stun->serverFor(m_ice.stunServers) : m_ice.stunServers.value(0);
    if (!stun.isEmpty()) {
        const QByteArray uri = ("stun://" + stun).toUtf8();
        g_object_set(m_webrtc, "stun-server", uri.constData(), nullptr);
        m_haveStun = true;
    }
    for (const QByteArray &turn : m_ice.turnUris) {
        gboolean added = FALSE;
        g_signal_emit_by_name(m_webrtc, "add-turn-server", turn.constData(), &added);
        if (!added)
            qDebug() << "ICE: a TURN server of the list was refused";
    }
    if (m_ice.relayOnly)
        g_object_set(m_webrtc, "ice-transport-policy", GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY, nullptr);

    // libnice leaves loopback out; a host with nothing else would gather no candidate.
    bool haveAddress = false;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                haveAddress = true;
    }
    if (!haveAddress) {
        GstWebRTCICE *ice = nullptr;
        g_object_get(m_webrtc, "ice-agent", &ice, nullptr);
        if (ice) {
            gboolean added = FALSE;
            g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &added);
            gst_object_unref(ice);
        }
    }
}

void GstPeerConnection::close()
{
    for (const Sent &sent : qAsConst(m_sent)) {
        for (GstElement *source : sent.sources) {
            if (sent.stream)
                sent.stream->removeTap(source);
            gst_object_unref(source);
        }
    }
    m_sent.clear();
    for (const SendSlot &slot : qAsConst(m_slots))
        gst_object_unref(slot.pad);
    m_slots.clear();
    if (m_pipeline) {
        // NULL joins every streaming thread: nothing reads this object's fields after it.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        g_signal_handlers_disconnect_by_data(m_webrtc, this);
        GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_webrtc = nullptr;
    }
    m_latency.clear();
    m_fec.clear();
    m_receivesMedia = false;
    ++m_generation; // results still queued from the old pipeline are dropped
    m_pendingCandidates.clear();
    m_remoteSet = false;
    QMutexLocker lock(&m_mutex);
    for (GstRemoteMediaStream *stream : qAsConst(m_remote))
        stream->end(); // they stay this object's children: script records may still hold them
    m_remote.clear();
    for (Receiver *receiver : qAsConst(m_receivers)) {
        if (receiver->level)
            gst_object_unref(receiver->level);
        if (receiver->volume)
            gst_object_unref(receiver->volume);
        delete receiver;
    }
    m_receivers.clear();
    m_sendOrder.clear();
    m_localMids.clear();
    m_remoteMids.clear();
    m_remoteStreamIds.clear();
}

void GstPeerConnection::onDescriptionCreated(const char *kind, GstPromise *promise)
{
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED)
        return; // interrupted by close()
    const GstStructure *reply = gst_promise_get_reply(promise);
    GstWebRTCSessionDescription *description = nullptr;
    if (!reply || gst_structure_has_field(reply, "error")
        || !gst_structure_get(reply, kind, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description, nullptr)
        || !description) {
        GError *error = nullptr;
        if (reply && gst_structure_has_field(reply, "error"))
            gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        qDebug() << "RTCPeerConnection: the local description could not be created:" << (error ? error->message : "");
        reportFailure(qstrcmp(kind, "offer") == 0 ? "createOffer" : "createAnswer",
                      QString::fromUtf8(error ? error->message : "no description"));
        g_clear_error(&error);
        return;
    }
    gchar *text = gst_sdp_message_as_text(description->sdp);
    const QString sdp = QString::fromUtf8(text);
    g_free(text);
    QHash<int, QString> streams;
    {
        QMutexLocker lock(&m_mutex);
        m_localMids = GstSignaling::mids(sdp);
        // Our m-lines follow the send slots in the order they were made; a free slot's
        // m-line names no stream ("-") until the next track takes it.
        const QStringList sending = GstSignaling::sendingMLines(sdp);
        for (int i = 0; i < sending.size() && i < m_sendOrder.size(); ++i)
            if (!sending.at(i).isEmpty())
                streams.insert(i, m_sendOrder.at(i));
    }
    // Queued before the local description is applied, so it leaves before any candidate.
    const QString json = GstSignaling::descriptionJson(QString::fromLatin1(kind),
                                                       GstSignaling::withStreamIds(sdp, streams));
    const quint64 generation = m_generation.load();
    QMetaObject::invokeMethod(this, [this, json, generation] {
        if (generation == m_generation.load())
            emit localDescription(json);
    }, Qt::QueuedConnection);
    if (m_webrtc)
        g_signal_emit_by_name(m_webrtc, "set-local-description", description,
                              reportingPromise(this, "setLocalDescription",
                                               "RTCPeerConnection: the local description was refused:"));
    gst_webrtc_session_description_free(description);
}

void GstPeerConnection::createOffer()
{
    if (!ensurePipeline())
        return;
    GstPromise *promise = gst_promise_new_with_change_func([](GstPromise *p, gpointer data) {
        static_cast<GstPeerConnection *>(data)->onDescriptionCreated("offer", p);
        gst_promise_unref(p);
    }, this, nullptr);
    g_signal_emit_by_name(m_webrtc, "create-offer", nullptr, promise);
}

void GstPeerConnection::createAnswer()
{
    if (!m_pipeline || !m_remoteSet) {
        qDebug() << "RTCPeerConnection.createAnswer: no remote offer";
        reportFailure("createAnswer", QStringLiteral("no remote offer"));
        return;
    }
    GstPromise *promise = gst_promise_new_with_change_func([](GstPromise *p, gpointer data) {
        static_cast<GstPeerConnection *>(data)->onDescriptionCreated("answer", p);
        gst_promise_unref(p);
    }, this, nullptr);
    g_signal_emit_by_name(m_webrtc, "create-answer", nullptr, promise);
}

void GstPeerConnection::getUserMedia(const QString &constraints)
{
    bool ok = false;
    const GstCaptureSettings spec = GstCaptureSettings::fromJson(constraints, &ok);
    if (!ok) {
        qDebug() << "RTCPeerConnection.getUserMedia: constraints ask for nothing";
        reportFailure("getUserMedia", QStringLiteral("constraints ask for nothing"));
        return;
    }
    if (!GstRuntime::ensure()) {
        reportFailure("getUserMedia", QStringLiteral("GStreamer could not start"));
        return;
    }
    // Captures belong to the backend: they outlive the connection that asked for them,
    // since the same stream is sent on every outgoing connection.
    auto *stream = new GstLocalMediaStream(spec, parent());
    if (!stream->isCapturing()) {
        delete stream;
        reportFailure("getUserMedia", QStringLiteral("the capture could not start"));
        return;
    }
    // Later failures of the capture (a device unplugged) reach the one who asked for it.
    connect(stream, &GstLocalMediaStream::failed, this, [this](const QString &message) {
        reportFailure("getUserMedia", message);
    });
    QPointer<GstLocalMediaStream> guard(stream);
    QMetaObject::invokeMethod(this, [this, guard] {
        if (guard)
            emit addStream(guard.data());
    }, Qt::QueuedConnection);
}

void GstPeerConnection::addSendBranch(GstLocalMediaStream *stream, bool video, Sent *sent)
{
    // A free slot of the same kind carries the track on; otherwise a new transceiver.
    int index = -1;
    for (int i = 0; i < m_slots.size() && index < 0; ++i)
        if (m_slots.at(i).free && m_slots.at(i).video == video)
            index = i;
    int used = payloadTypesOf(video);
    for (const SendSlot &slot : qAsConst(m_slots))
        used += payloadTypesOf(slot.video);
    if (index < 0 && used > payloadTypes) {
        qDebug() << "RTCPeerConnection.addMediaStream: too many tracks on one connection";
        reportFailure("addMediaStream", QStringLiteral("too many tracks on one connection"));
        return;
    }
    // Every m-line has a payload type of its own and every track an SSRC of its own, so
    // that a bundle carrying several streams can be told apart by the receiver; a new
    // SSRC on a reused m-line tells it a new track has begun.
    const int payload = index >= 0 ? m_slots.at(index).payload : 127 - m_slots.size();
    const quint32 ssrc = index >= 0 ? m_slots.at(index).ssrc : QRandomGenerator::global()->bounded(1u, 0x7fffffffu);
    const quint16 firstSeqnum = index >= 0 && m_slots.at(index).nextSeqnum >= 0
        ? quint16(m_slots.at(index).nextSeqnum) : quint16(QRandomGenerator::global()->generate());
    const QString rtpCaps = video
        ? QStringLiteral("application/x-rtp,media=video,encoding-name=VP8,payload=%1,clock-rate=90000,ssrc=(uint)%2")
              .arg(payload).arg(ssrc)
        : QStringLiteral("application/x-rtp,media=audio,encoding-name=OPUS,payload=%1,clock-rate=48000,"
                         "encoding-params=(string)2,ssrc=(uint)%2").arg(payload).arg(ssrc);
    // The stream's one encoder and payloader feed every connection; this branch only takes
    // the packets, stamped for this m-line. What waits here is bounded (about a second of
    // pictures or sound): a connection that falls behind loses its oldest frames and its
    // receiver asks for a keyframe.
    const int videoBytes = qMax(64 * 1024, stream->spec().bitrateKbps * 1000 / 8);
    const QByteArray description = video
        ? QStringLiteral("appsrc name=src is-live=true do-timestamp=true format=time max-buffers=0 max-bytes=%1 "
                         "leaky-type=downstream caps=\"%2\"").arg(videoBytes).arg(rtpCaps).toUtf8()
        : QStringLiteral("appsrc name=src is-live=true do-timestamp=true format=time max-buffers=50 "
                         "leaky-type=downstream caps=\"%1\"").arg(rtpCaps).toUtf8();
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) {
        qDebug() << "RTCPeerConnection.addMediaStream: sender could not be built:" << (error ? error->message : "");
        reportFailure("addMediaStream", QString::fromUtf8(error ? error->message : "sender could not be built"));
        g_clear_error(&error);
        return;
    }
    gst_bin_add(GST_BIN(m_pipeline), bin);
    if (index < 0) {
        SendSlot slot;
        slot.pad = gst_element_request_pad_simple(m_webrtc, "sink_%u");
        slot.video = video;
        slot.payload = payload;
        slot.ssrc = ssrc;
        m_slots.append(slot);
        index = m_slots.size() - 1;
    }
    SendSlot &slot = m_slots[index];
    slot.free = false;
    const QByteArray msid = stream->id().toUtf8();
    g_object_set(slot.pad, "msid", msid.constData(), nullptr);
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(slot.pad, "transceiver", &transceiver, nullptr);
    if (transceiver) {
        GstCaps *preferences = gst_caps_from_string(rtpCaps.toUtf8().constData());
        g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY,
                     "codec-preferences", preferences, nullptr);
        enableLossRecovery(transceiver, video);
        if (video)
            m_fec.addTransceiver(transceiver);
        gst_caps_unref(preferences);
        gst_object_unref(transceiver);
    }
    {
        QMutexLocker lock(&m_mutex);
        if (index < m_sendOrder.size())
            m_sendOrder[index] = stream->id();
        else
            m_sendOrder.append(stream->id());
    }
    GstPad *out = gst_element_get_static_pad(bin, "src");
    if (gst_pad_link(out, slot.pad) != GST_PAD_LINK_OK) {
        qDebug() << "RTCPeerConnection.addMediaStream: sender could not be linked";
        reportFailure("addMediaStream", QStringLiteral("sender could not be linked"));
    }
    gst_object_unref(out);
    gst_element_sync_state_with_parent(bin);
    GstElement *source = gst_bin_get_by_name(GST_BIN(bin), "src");
    GstSharedEncoder::setRtpStamp(source, payload, ssrc, firstSeqnum);
    stream->addTap(source, video);
    sent->sources.append(source);
    sent->slotIndexes.append(index);
}

// The stream's sender branches go and its slots wait for the next track. webrtcbin (1.22)
// cannot turn an inactive transceiver active again, so the m-line stays "sendonly" and
// sends nothing; its msid "-" (a track of no stream) tells the receiver the stream has
// gone, where a browser's removeTrack would make the m-line inactive.
void GstPeerConnection::removeSendBranches(const Sent &sent)
{
    for (int i = 0; i < sent.sources.size(); ++i) {
        GstElement *source = sent.sources.at(i);
        if (sent.stream)
            sent.stream->removeTap(source);
        const int index = sent.slotIndexes.value(i, -1);
        if (index >= 0 && index < m_slots.size()) {
            m_slots[index].free = true;
            g_object_set(m_slots.at(index).pad, "msid", noStream, nullptr);
            QMutexLocker lock(&m_mutex);
            m_sendOrder[index] = QString::fromLatin1(noStream);
        }
        if (GstObject *bin = gst_object_get_parent(GST_OBJECT(source))) {
            gst_element_set_state(GST_ELEMENT(bin), GST_STATE_NULL);
            // Read once the branch is no tap, and leave a gap: SRTP refuses an index it has
            // protected before (its replay check).
            if (index >= 0 && index < m_slots.size())
                m_slots[index].nextSeqnum = int((GstSharedEncoder::nextRtpSeqnum(source) + 64) & 0xffff);
            gst_bin_remove(GST_BIN(m_pipeline), GST_ELEMENT(bin)); // unlinks it from webrtcbin
            gst_object_unref(bin);
        }
        gst_object_unref(source);
    }
}

void GstPeerConnection::removeMediaStream(QMediaObject *object)
{
    for (int i = 0; i < m_sent.size(); ++i) {
        if (object && m_sent.at(i).stream.data() == object) {
            removeSendBranches(m_sent.at(i));
            m_sent.removeAt(i);
            return;
        }
    }
    qDebug() << "RTCPeerConnection.removeMediaStream: the stream is not sent on this connection";
    reportFailure("removeMediaStream", QStringLiteral("the stream is not sent on this connection"));
}

void GstPeerConnection::addMediaStream(QMediaObject *object)
{
    auto *stream = qobject_cast<GstLocalMediaStream *>(object);
    if (!stream) {
        qDebug() << "RTCPeerConnection.addMediaStream: only local captures can be sent";
        reportFailure("addMediaStream", QStringLiteral("only local captures can be sent"));
        return;
    }
    for (const Sent &sent : qAsConst(m_sent))
        if (sent.stream == stream)
            return;
    if (!ensurePipeline())
        return;
    Sent sent;
    sent.stream = stream;
    if (stream->spec().video)
        addSendBranch(stream, true, &sent);
    if (stream->spec().audio)
        addSendBranch(stream, false, &sent);
    m_sent.append(sent);
}

// H.264 is decoded when a decoder is installed (Debian's gstreamer1.0-libav has one).
static QByteArray h264Decoder()
{
    for (const char *factory : { "avdec_h264", "openh264dec" })
        if (GstElementFactory *found = gst_element_factory_find(factory)) {
            gst_object_unref(found);
            return factory;
        }
    return QByteArray();
}

namespace {
struct AnswerCodec
{
    QByteArray codec; // empty: media left to webrtcbin (not audio or video)
    bool decoded = true; // false: nothing offered here is decoded; the answer refuses it
};
}

// For every m-line of an offer, the codec our answer takes: VP8 before H.264 for video,
// Opus for sound, whatever the offer's order.
static QList<AnswerCodec> answerCodecs(const QString &sdp)
{
    QList<AnswerCodec> chosen;
    const bool h264 = !h264Decoder().isEmpty();
    for (const GstSignaling::MediaCodecs &media : GstSignaling::offeredCodecs(sdp)) {
        AnswerCodec answer;
        const bool video = media.kind == QLatin1String("video");
        if (video && media.codecs.contains(QStringLiteral("VP8")))
            answer.codec = "VP8";
        else if (video && h264 && media.codecs.contains(QStringLiteral("H264")))
            answer.codec = "H264";
        else if (media.kind == QLatin1String("audio") && media.codecs.contains(QStringLiteral("OPUS")))
            answer.codec = "OPUS";
        else if ((video || media.kind == QLatin1String("audio")) && !media.codecs.isEmpty())
            answer = AnswerCodec { media.codecs.first().toUtf8(), false };
        chosen.append(answer);
    }
    return chosen;
}

// Before an offer is set: every m-line that no transceiver has taken yet gets a receiving
// transceiver that prefers the codec chosen for it; the answer takes it up in m-line order.
// False, with nothing added, when the connection would hold more transceivers than an
// offer may have m-lines: renegotiations that each bring new mids must not add up.
static bool prepareReceivers(GstElement *webrtc, const QString &sdp)
{
    const QList<AnswerCodec> codecs = answerCodecs(sdp);
    const QList<GstSignaling::MediaCodecs> offered = GstSignaling::offeredCodecs(sdp);
    const QStringList mids = GstSignaling::mids(sdp);
    QSet<QString> taken;
    GArray *transceivers = nullptr;
    g_signal_emit_by_name(webrtc, "get-transceivers", &transceivers);
    const int existing = transceivers ? int(transceivers->len) : 0;
    for (guint i = 0; transceivers && i < transceivers->len; ++i) {
        gchar *mid = nullptr;
        g_object_get(g_array_index(transceivers, GstWebRTCRTPTransceiver *, i), "mid", &mid, nullptr);
        if (mid)
            taken.insert(QString::fromUtf8(mid));
        g_free(mid);
    }
    if (transceivers)
        g_array_unref(transceivers);
    int wanted = 0;
    for (int mline = 0; mline < codecs.size(); ++mline)
        if (!codecs.at(mline).codec.isEmpty() && !taken.contains(mids.value(mline)))
            ++wanted;
    if (existing + wanted > GstSignaling::maxMediaSections)
        return false;
    for (int mline = 0; mline < codecs.size(); ++mline) {
        const AnswerCodec &chosen = codecs.at(mline);
        if (chosen.codec.isEmpty() || taken.contains(mids.value(mline)))
            continue;
        const QByteArray caps = "application/x-rtp,media=" + offered.at(mline).kind.toUtf8()
            + ",encoding-name=" + chosen.codec;
        GstCaps *preferences = gst_caps_from_string(caps.constData());
        // What is not decoded is answered inactive: the sender sends nothing on it.
        const GstWebRTCRTPTransceiverDirection direction = chosen.decoded
            ? GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY : GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_INACTIVE;
        if (!chosen.decoded)
            qDebug() << "RTCPeerConnection.setRemoteDescription: no decoder for" << chosen.codec << ", refused";
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        g_signal_emit_by_name(webrtc, "add-transceiver", direction, preferences, &transceiver);
        gst_caps_unref(preferences);
        if (transceiver) {
            enableLossRecovery(transceiver, offered.at(mline).kind == QLatin1String("video"));
            gst_object_unref(transceiver);
        }
    }
    return true;
}

void GstPeerConnection::setRemoteDescription(const QString &json)
{
    GstSignaling::Description description;
    // The JSON escapes each line end; a text this long cannot hold a description we take.
    if (json.size() > 2 * GstSignaling::maxDescriptionBytes || !GstSignaling::parseDescription(json, &description)) {
        qDebug() << "RTCPeerConnection.setRemoteDescription: not a session description";
        reportFailure("setRemoteDescription", QStringLiteral("not a session description"));
        return;
    }
    const QByteArray text = description.sdp.toUtf8();
    if (text.size() > GstSignaling::maxDescriptionBytes) {
        qDebug() << "RTCPeerConnection.setRemoteDescription: the description is too long," << text.size() << "bytes";
        reportFailure("setRemoteDescription", QStringLiteral("the description is too long"));
        return;
    }
    if (GstSignaling::countMediaSections(description.sdp) > GstSignaling::maxMediaSections) {
        qDebug() << "RTCPeerConnection.setRemoteDescription: the description has more than"
                 << GstSignaling::maxMediaSections << "media sections";
        reportFailure("setRemoteDescription", QStringLiteral("the description has too many media sections"));
        return;
    }
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new(&sdp);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()), guint(text.size()), sdp)
            != GST_SDP_OK) {
        qDebug() << "RTCPeerConnection.setRemoteDescription: the SDP does not parse";
        reportFailure("setRemoteDescription", QStringLiteral("the SDP does not parse"));
        gst_sdp_message_free(sdp);
        return;
    }
    if (!ensurePipeline()) {
        gst_sdp_message_free(sdp);
        return;
    }
    const bool offer = description.type == QLatin1String("offer");
    if (offer && !prepareReceivers(m_webrtc, description.sdp)) {
        qDebug() << "RTCPeerConnection.setRemoteDescription: the connection would have more than"
                 << GstSignaling::maxMediaSections << "media sections";
        reportFailure("setRemoteDescription", QStringLiteral("the description has too many media sections"));
        gst_sdp_message_free(sdp);
        return;
    }
    if (offer) {
        for (const AnswerCodec &codec : answerCodecs(description.sdp))
            if (!codec.codec.isEmpty() && codec.decoded)
                m_receivesMedia = true;
    }
    announceRemoteStreams(description.sdp);
    GstWebRTCSessionDescription *remote = gst_webrtc_session_description_new(
        offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
    g_signal_emit_by_name(m_webrtc, "set-remote-description", remote,
                          reportingPromise(this, "setRemoteDescription",
                                           "RTCPeerConnection.setRemoteDescription: refused:"));
    gst_webrtc_session_description_free(remote);
    m_remoteSet = true;
    const QStringList pending = m_pendingCandidates;
    m_pendingCandidates.clear();
    for (const QString &candidate : pending)
        applyCandidate(candidate);
}

// Streams are announced as the description arrives, as a browser does (their pictures
// follow once media flows), and those it no longer sends are ended and announced gone.
void GstPeerConnection::announceRemoteStreams(const QString &sdp)
{
    QList<GstRemoteMediaStream *> added;
    QList<GstRemoteMediaStream *> removed;
    {
        QMutexLocker lock(&m_mutex);
        m_remoteMids = GstSignaling::mids(sdp);
        m_remoteStreamIds = GstSignaling::mlineStreamIds(sdp);
        QSet<QString> sent;
        for (const GstSignaling::RemoteStream &remote : GstSignaling::sentStreams(sdp)) {
            sent.insert(remote.id);
            if (m_remote.contains(remote.id))
                continue;
            auto *stream = new GstRemoteMediaStream(remote.id, remote.audio, remote.video, this);
            m_remote.insert(remote.id, stream);
            added.append(stream);
        }
        for (auto it = m_remote.begin(); it != m_remote.end();) {
            if (sent.contains(it.key())) {
                ++it;
                continue;
            }
            it.value()->end();
            removed.append(it.value());
            it = m_remote.erase(it);
        }
        rebindReceivers();
    }
    const quint64 generation = m_generation.load();
    const auto announce = [this, generation](GstRemoteMediaStream *stream, bool arrived) {
        QPointer<GstRemoteMediaStream> guard(stream);
        QMetaObject::invokeMethod(this, [this, guard, generation, arrived] {
            if (!guard || generation != m_generation.load())
                return;
            if (arrived)
                emit addStream(guard.data());
            else
                emit removeStream(guard.data());
        }, Qt::QueuedConnection);
    };
    for (GstRemoteMediaStream *stream : qAsConst(removed))
        announce(stream, false);
    for (GstRemoteMediaStream *stream : qAsConst(added))
        announce(stream, true);
}

GstRemoteMediaStream *GstPeerConnection::streamOf(const Receiver *receiver) const
{
    if (receiver->mline < 0)
        return m_remote.value(receiver->fallback);
    return m_remote.value(m_remoteStreamIds.value(receiver->mline));
}

// Sound follows its m-line too: the level element reports to the stream the m-line now
// carries, and that stream gates the volume (an ended stream has let go of it).
void GstPeerConnection::rebindReceivers()
{
    for (const Receiver *receiver : qAsConst(m_receivers)) {
        GstRemoteMediaStream *stream = streamOf(receiver);
        if (receiver->level)
            g_object_set_data(G_OBJECT(receiver->level), "mirava-stream", static_cast<GstMediaStream *>(stream));
        if (receiver->volume && stream)
            stream->setVolumeElement(receiver->volume);
    }
}

void GstPeerConnection::addIceCandidate(const QString &json)
{
    if (!m_remoteSet) {
        if (m_pendingCandidates.size() < 256)
            m_pendingCandidates.append(json);
        return;
    }
    applyCandidate(json);
}

void GstPeerConnection::applyCandidate(const QString &json)
{
    GstSignaling::Candidate candidate;
    if (!GstSignaling::parseCandidate(json, &candidate)) {
        qDebug() << "RTCPeerConnection.addIceCandidate: not an ICE candidate";
        reportFailure("addIceCandidate", QStringLiteral("not an ICE candidate"));
        return;
    }
    if (candidate.candidate.isEmpty() || !m_webrtc)
        return; // end of candidates
    int mline = candidate.sdpMLineIndex;
    if (mline < 0) {
        QMutexLocker lock(&m_mutex);
        mline = m_remoteMids.indexOf(candidate.sdpMid);
    }
    if (mline < 0 || mline > 255)
        return;
    const QByteArray text = candidate.candidate.toUtf8();
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(mline), text.constData());
}

void GstPeerConnection::onIceCandidate(GstElement *, unsigned mline, char *candidate, void *data)
{
    auto *self = static_cast<GstPeerConnection *>(data);
    QString mid;
    {
        QMutexLocker lock(&self->m_mutex);
        mid = self->m_localMids.value(int(mline), QString::number(mline));
    }
    const QString json = GstSignaling::candidateJson(QString::fromUtf8(candidate), mid, int(mline));
    const quint64 generation = self->m_generation.load();
    QMetaObject::invokeMethod(self, [self, json, generation] {
        if (generation == self->m_generation.load())
            emit self->iceCandidate(json);
    }, Qt::QueuedConnection);
}

void GstPeerConnection::onPadAdded(GstElement *, GstPad *pad, void *data)
{
    if (GST_PAD_DIRECTION(pad) == GST_PAD_SRC)
        static_cast<GstPeerConnection *>(data)->linkReceivedPad(pad);
}

void GstPeerConnection::linkReceivedPad(GstPad *pad)
{
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const QByteArray encoding = s && gst_structure_get_string(s, "encoding-name")
        ? QByteArray(gst_structure_get_string(s, "encoding-name")).toUpper() : QByteArray();
    if (caps)
        gst_caps_unref(caps);

    // The m-line names the stream in the remote description; webrtcbin's own msid on
    // the pad is not reliable once a bundle carries several streams.
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    guint mline = G_MAXUINT;
    if (transceiver) {
        g_object_get(transceiver, "mlineindex", &mline, nullptr);
        gst_object_unref(transceiver);
    }
    gchar *msid = nullptr;
    g_object_get(pad, "msid", &msid, nullptr);
    const QString padStream = QString::fromUtf8(msid);
    g_free(msid);
    GstRemoteMediaStream *stream = nullptr;
    auto *receiver = new Receiver;
    receiver->owner = this;
    receiver->mline = mline == G_MAXUINT ? -1 : int(mline);
    {
        QMutexLocker lock(&m_mutex);
        const QString id = mline < guint(m_remoteStreamIds.size()) ? m_remoteStreamIds.at(int(mline)) : QString();
        stream = m_remote.value(id, m_remote.value(padStream));
        if (!stream && m_remote.size() == 1)
            stream = m_remote.begin().value();
        if (stream && !m_remote.contains(id)) {
            receiver->fallback = stream->id();
            receiver->mline = -1; // the m-line does not say: keep to the stream found now
        }
        m_receivers.append(receiver);
    }

    QByteArray description;
    const QByteArray sinkFactory = GstRuntime::audioSinkFactory();
    static const QByteArray h264 = h264Decoder();
    // A pad can come before the description that names its m-line's stream has been read
    // (the streaming thread runs ahead of it on a busy machine): its branch is built all
    // the same and feeds the stream its m-line names once that is known.
    const bool placed = stream || receiver->mline >= 0;
    if (encoding == "VP8" && placed)
        description = "queue ! rtpvp8depay request-keyframe=true wait-for-keyframe=true ! vp8dec ! videoconvert ! capsfilter caps=video/x-raw,format=I420 "
                      "! appsink name=sink sync=false max-buffers=1 drop=true";
    else if (encoding == "H264" && placed && !h264.isEmpty())
        description = "queue ! rtph264depay request-keyframe=true wait-for-keyframe=true ! h264parse ! " + h264 + " ! videoconvert "
                      "! capsfilter caps=video/x-raw,format=I420 ! appsink name=sink sync=false max-buffers=1 drop=true";
    else if (encoding == "OPUS" && placed)
        description = "queue ! rtpopusdepay ! opusdec ! audioconvert ! audioresample "
                      "! level name=level interval=200000000 ! volume name=volume mute=true ! "
            + sinkFactory + (sinkFactory == "fakesink" ? " sync=true" : "");
    else {
        qDebug() << "RTCPeerConnection: received media is not VP8, H.264 or Opus, dropped";
        reportFailure("receive", QStringLiteral("received media is not VP8, H.264 or Opus"));
        description = "fakesink";
    }
    GError *error = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (!bin) {
        qDebug() << "RTCPeerConnection: receiver could not be built:" << (error ? error->message : "");
        reportFailure("receive", QString::fromUtf8(error ? error->message : "receiver could not be built"));
        g_clear_error(&error);
        return;
    }
    if (GstElement *sink = gst_bin_get_by_name(GST_BIN(bin), "sink")) {
        GstAppSinkCallbacks callbacks {};
        callbacks.new_sample = [](GstAppSink *appsink, gpointer target) {
            if (GstSample *sample = gst_app_sink_pull_sample(appsink)) {
                const auto *receiver = static_cast<const Receiver *>(target);
                QMutexLocker lock(&receiver->owner->m_mutex);
                if (GstRemoteMediaStream *stream = receiver->owner->streamOf(receiver))
                    stream->deliverVideoSample(sample);
                gst_sample_unref(sample);
            }
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, receiver, nullptr);
        m_latency.addVideoSink(sink); // shown at their time once the path loses packets
        gst_object_unref(sink);
    }
    if (GstElement *level = gst_bin_get_by_name(GST_BIN(bin), "level")) {
        g_object_set_data(G_OBJECT(level), "mirava-stream", static_cast<GstMediaStream *>(stream));
        receiver->level = level; // our reference
    }
    if (GstElement *volume = gst_bin_get_by_name(GST_BIN(bin), "volume")) {
        if (stream)
            stream->setVolumeElement(volume);
        receiver->volume = volume;
    }
    gst_bin_add(GST_BIN(m_pipeline), bin);
    gst_element_sync_state_with_parent(bin);
    GstPad *in = gst_element_get_static_pad(bin, "sink");
    if (gst_pad_link(pad, in) != GST_PAD_LINK_OK)
        qDebug() << "RTCPeerConnection: receiver could not be linked";
    gst_object_unref(in);
}
