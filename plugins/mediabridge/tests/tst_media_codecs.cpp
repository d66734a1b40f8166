// What a browser's offer gets from the backend: the codecs the answer picks, whatever the
// offer's order, and pictures from a sender that offers H.264 only.
#define GST_USE_UNSTABLE_API
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

// Qt Test runs the private slots: initTestCase() once before the others, and
// answerPicksWhatIsDecoded() once for each row its _data() slot adds.
class TestMediaCodecs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answerPicksWhatIsDecoded_data();
    void answerPicksWhatIsDecoded();
    void h264OnlySenderIsDecoded();
};

// A browser-like offer: one video m-line listing `video` payloads, one audio m-line with
// Opus after another codec. Only the parts webrtcbin reads are there.
static QString browserOffer(const QStringList &video)
{
    QStringList payloads, lines;
    for (const QString &codec : video) {
        // Each codec has a fixed payload number, and the list keeps the caller's order, which is
        // the sender's preference: VP9, H264, VP8 gives "98 102 96". A name not tested for here
        // gets 45.
        const QString pt = codec == "H264" ? "102" : codec == "VP8" ? "96" : codec == "VP9" ? "98" : "45";
        payloads << pt;
        lines << QStringLiteral("a=rtpmap:%1 %2/90000").arg(pt, codec);
        if (codec == "H264")
            lines << "a=fmtp:102 level-asymmetry-allowed=1;packetization-mode=1;profile-level-id=42e01f";
        lines << QStringLiteral("a=rtcp-fb:%1 nack").arg(pt);
    }
    const QString common = "c=IN IP4 0.0.0.0\r\na=rtcp:9 IN IP4 0.0.0.0\r\na=ice-ufrag:abcd\r\n"
                           "a=ice-pwd:abcdefghijklmnopqrstuvwx\r\na=fingerprint:sha-256 "
                           "12:34:56:78:9A:BC:DE:F0:12:34:56:78:9A:BC:DE:F0:12:34:56:78:9A:BC:DE:F0:12:34:56:78:9A:BC:DE:F0\r\n"
                           "a=setup:actpass\r\na=sendrecv\r\na=rtcp-mux\r\n";
    // The mids 0 and 1 must agree with the BUNDLE group. Video comes first and audio second, which
    // is the order the test reads the answer in. Audio lists PCMU (0) ahead of Opus (111), so a
    // backend that merely took the first codec would be caught.
    return "v=0\r\no=- 4611731400430051336 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=group:BUNDLE 0 1\r\n"
           "a=msid-semantic: WMS browser\r\n"
           "m=video 9 UDP/TLS/RTP/SAVPF " + payloads.join(' ') + "\r\n" + common
        + "a=mid:0\r\na=msid:browser video0\r\n" + lines.join("\r\n") + "\r\n"
        + "m=audio 9 UDP/TLS/RTP/SAVPF 0 111\r\n" + common
        + "a=mid:1\r\na=msid:browser audio0\r\na=rtpmap:0 PCMU/8000\r\na=rtpmap:111 opus/48000/2\r\n";
}

// The payload names an answer's m-lines accept; a refused m-line (port 0 or inactive) accepts none.
static QList<QStringList> acceptedCodecs(const QString &sdp)
{
    QList<QStringList> media;
    QHash<QString, QString> names;
    QStringList formats;
    bool refused = false;
    // Closes the section read so far and adds its entry to the result. It runs at each m-line,
    // before the new section's fields are read, and once more at the end.
    const auto flush = [&] {
        // Nothing has been read yet when the first m-line arrives, so no entry is added. A refused
        // section does get one, an empty list, which keeps positions in the result equal to m-line
        // positions.
        if (formats.isEmpty() && !refused)
            return;
        QStringList accepted;
        // A payload without an rtpmap line is reported by its number.
        for (const QString &pt : formats)
            accepted << names.value(pt, pt);
        media << (refused ? QStringList() : accepted);
        names.clear();
        formats.clear();
    };
    for (const QString &line : sdp.split(QRegularExpression("\r?\n"))) {
        if (line.startsWith("m=")) {
            flush();
            const QStringList fields = line.split(' ');
            // In "m=video 9 UDP/TLS/RTP/SAVPF 96 98" field 1 is the port and the payloads start at
            // field 3. The assignment also clears a refusal left over from the section before.
            refused = fields.value(1) == "0";
            formats = fields.mid(3);
        } else if (line == "a=inactive") {
            refused = true;
        } else if (line.startsWith("a=rtpmap:")) {
            // From "a=rtpmap:111 opus/48000/2" the key is "111" and the name "OPUS"; upper case
            // makes the comparison independent of how the answer spells it.
            names.insert(line.mid(9).section(' ', 0, 0), line.section(' ', 1).section('/', 0, 0).toUpper());
        }
    }
    // The last section has no m-line after it to close it.
    flush();
    return media;
}

void TestMediaCodecs::initTestCase()
{
    // This test calls GStreamer directly, which needs the library initialised first.
    gst_init(nullptr, nullptr);
}

void TestMediaCodecs::answerPicksWhatIsDecoded_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("video");
    QTest::newRow("H.264 before VP8") << QStringList { "H264", "VP8" } << QStringList { "VP8" };
    QTest::newRow("VP9 and H.264 before VP8") << QStringList { "VP9", "H264", "VP8" } << QStringList { "VP8" };
    // H.264 is expected only when VP8 is not on offer; the rows above expect VP8 alone, even when
    // it is listed last.
    QTest::newRow("H.264 only") << QStringList { "H264" } << QStringList { "H264" };
    // Only the video is refused in this row: its entry is empty, while the audio must still be
    // accepted.
    QTest::newRow("nothing decodable") << QStringList { "VP9" } << QStringList {};
}

// Two connections of one process, each answering its own browser.
void TestMediaCodecs::answerPicksWhatIsDecoded()
{
    QFETCH(QStringList, offered);
    QFETCH(QStringList, video);
    RTCPeerConnection connection;
    QVERIFY2(connection.pluginInterface(), "the backend is found");
    // The spies exist before the first call, so a signal emitted during setRemoteDescription() or
    // createAnswer() is counted too.
    QSignalSpy answers(&connection, &RTCPeerConnection::localDescription);
    QSignalSpy streams(&connection, &RTCPeerConnection::addStream);
    const QJsonObject offer { { "type", "offer" }, { "sdp", browserOffer(offered) } };
    connection.setRemoteDescription(QString::fromUtf8(QJsonDocument(offer).toJson()));
    connection.createAnswer();
    QTRY_COMPARE(answers.count(), 1);
    const QString sdp = QJsonDocument::fromJson(answers.at(0).at(0).toString().toUtf8()).object().value("sdp").toString();
    const QList<QStringList> accepted = acceptedCodecs(sdp);
    // An answer keeps one m-line for each one offered, so a refused video section still counts.
    QCOMPARE(accepted.size(), 2);
    QCOMPARE(accepted.at(0), video);
    QCOMPARE(accepted.at(1), QStringList { "OPUS" });
    QCOMPARE(streams.count(), 1); // the browser's stream is announced
    connection.close();
}

// webrtcbin emits this signal from a thread of its own. The candidate is copied into a QString
// because the C string belongs to the emission.
static void relayCandidate(GstElement *, guint mline, gchar *candidate, gpointer target)
{
    const QJsonObject json { { "candidate", QString::fromUtf8(candidate) }, { "sdpMLineIndex", int(mline) } };
    const QString text = QString::fromUtf8(QJsonDocument(json).toJson());
    auto *connection = static_cast<RTCPeerConnection *>(target);
    // The call is queued to the connection's thread. With the connection as its context, it is
    // dropped if the connection is destroyed first.
    QMetaObject::invokeMethod(connection, [connection, text] { connection->addIceCandidate(text); }, Qt::QueuedConnection);
}

// A real sender that can only send H.264: its pictures arrive decoded.
void TestMediaCodecs::h264OnlySenderIsDecoded()
{
    if (!gst_element_factory_find("x264enc"))
        QSKIP("no H.264 encoder for the sending side");
    GError *error = nullptr;
    // The sender offers a single codec, H.264 as payload 102. A keyframe comes at least every 15
    // frames, one second at this rate, and config-interval=-1 sends the parameter sets with each
    // one, so the receiver can start decoding at any keyframe.
    GstElement *pipeline = gst_parse_launch(
        "videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=15/1 "
        "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=15 ! video/x-h264,profile=constrained-baseline "
        "! rtph264pay pt=102 config-interval=-1 ! application/x-rtp,media=video,encoding-name=H264,payload=102 "
        "! webrtcbin name=send bundle-policy=max-bundle", &error);
    QVERIFY2(pipeline, error ? error->message : "");
    // This returns a new reference, released at the end of the test separately from the
    // pipeline's.
    GstElement *sender = gst_bin_get_by_name(GST_BIN(pipeline), "send");
    RTCPeerConnection receiver;
    QSignalSpy answers(&receiver, &RTCPeerConnection::localDescription);
    QSignalSpy streams(&receiver, &RTCPeerConnection::addStream);
    QSignalSpy errors(&receiver, &RTCPeerConnection::error);
    connect(&receiver, &RTCPeerConnection::iceCandidate, this, [sender](const QString &json) {
        const QJsonObject candidate = QJsonDocument::fromJson(json.toUtf8()).object();
        // The arguments pass through C varargs, so the index must be exactly a guint. The
        // temporary UTF-8 bytes live until the emission has returned.
        g_signal_emit_by_name(sender, "add-ice-candidate", guint(candidate.value("sdpMLineIndex").toInt()),
                              candidate.value("candidate").toString().toUtf8().constData());
    });
    g_signal_connect(sender, "on-ice-candidate", G_CALLBACK(relayCandidate), &receiver);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    GstPromise *promise = gst_promise_new();
    g_signal_emit_by_name(sender, "create-offer", nullptr, promise);
    // Blocks until webrtcbin has replied, so the reply can be read on the next line.
    gst_promise_wait(promise);
    GstWebRTCSessionDescription *offer = nullptr;
    // The description is copied out of the reply, so it stays valid after the promise is released
    // and has to be freed here.
    gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &offer, nullptr);
    gst_promise_unref(promise);
    QVERIFY(offer);
    // From here the sender gathers candidates. Those relayed to the receiver wait in its event
    // queue, which this function first lets run in the QTRY_COMPARE below, after the remote
    // description has been set.
    g_signal_emit_by_name(sender, "set-local-description", offer, nullptr);
    gchar *text = gst_sdp_message_as_text(offer->sdp);
    const QJsonObject json { { "type", "offer" }, { "sdp", QString::fromUtf8(text) } };
    g_free(text);
    gst_webrtc_session_description_free(offer);
    receiver.setRemoteDescription(QString::fromUtf8(QJsonDocument(json).toJson()));
    receiver.createAnswer();
    QTRY_COMPARE(answers.count(), 1);
    const QString sdp = QJsonDocument::fromJson(answers.at(0).at(0).toString().toUtf8()).object().value("sdp").toString();
    // The sender has only a video m-line, so the answer must hold exactly one entry.
    QCOMPARE(acceptedCodecs(sdp), QList<QStringList> { QStringList { "H264" } });
    GstSDPMessage *message = nullptr;
    gst_sdp_message_new_from_text(sdp.toUtf8().constData(), &message);
    // The new description takes ownership of the parsed message, so freeing the description below
    // frees both.
    GstWebRTCSessionDescription *answer = gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
    g_signal_emit_by_name(sender, "set-remote-description", answer, nullptr);
    gst_webrtc_session_description_free(answer);

    QTRY_COMPARE(streams.count(), 1);
    auto *stream = streams.at(0).at(0).value<RTCMediaStream *>();
    // More than three frames shows that decoding goes on past the first picture. Waiting here also
    // runs the event loop, which delivers the remaining candidates.
    QTRY_VERIFY_WITH_TIMEOUT(stream->property("frameCount").toInt() > 3, 10000);
    QCOMPARE(errors.count(), 0);
    receiver.close();
    // GStreamer elements must be in the NULL state before their last reference goes. Stopping the
    // pipeline here also comes before the receiver, a local object whose address relayCandidate()
    // holds, is destroyed.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sender);
    gst_object_unref(pipeline);
}

int main(int argc, char **argv)
{
    // Queued signals and calls need an application object for their event loop, and the backend
    // search reads its library paths.
    QCoreApplication app(argc, argv);
    TestMediaCodecs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_codecs.moc"
