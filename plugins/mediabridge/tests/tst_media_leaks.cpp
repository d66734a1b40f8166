// Connections opened, used and closed again and again, under LeakSanitizer: every
// pipeline, element and connection object must be gone again, whatever the number of rounds.
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"
#include "rtcpeerconnectionplugininterface.h"
#include "rtcpeerconnectionwrapperinterface.h"

#include <QCoreApplication>
#include <QtTest>

class TestMediaLeaks : public QObject
{
    Q_OBJECT
private slots:
    void repeatedOpenAndClose();

private:
    static int live(QObject *root, const char *className)
    {
        int count = 0;
        for (QObject *child : root->children())
            count += child->inherits(className) ? 1 : 0;
        return count;
    }
};

void TestMediaLeaks::repeatedOpenAndClose()
{
    const int rounds = qEnvironmentVariableIntValue("MIRAVA_LEAK_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("MIRAVA_LEAK_ROUNDS") : 4;
    QObject *backend = nullptr;
    for (int round = 0; round < rounds; ++round) {
        auto *offerer = new RTCPeerConnection;
        auto *answerer = new RTCPeerConnection;
        QVERIFY2(offerer->pluginInterface(), "the backend is found");
        backend = offerer->pluginInterface();
        // Unused streams go at once here, so the check below sees them freed.
        backend->setProperty("streamGraceMs", 0);
        // Someone else listening to a connection object does not keep it alive.
        QSignalSpy listener(answerer->connectionObject(), &RTCPeerConnectionWrapperInterface::addStream);
        RTCMediaStream *local = nullptr;
        RTCMediaStream *remote = nullptr;
        connect(offerer, &RTCPeerConnection::addStream, this, [&](RTCMediaStream *s) { local = s; });
        connect(answerer, &RTCPeerConnection::addStream, this, [&](RTCMediaStream *s) { remote = s; });
        connect(offerer, &RTCPeerConnection::iceCandidate, answerer, &RTCPeerConnection::addIceCandidate);
        connect(answerer, &RTCPeerConnection::iceCandidate, offerer, &RTCPeerConnection::addIceCandidate);
        connect(offerer, &RTCPeerConnection::localDescription, answerer, [answerer](const QString &offer) {
            answerer->setRemoteDescription(offer);
            answerer->createAnswer();
        });
        connect(answerer, &RTCPeerConnection::localDescription, offerer, &RTCPeerConnection::setRemoteDescription);

        offerer->getUserMedia(QStringLiteral("{\"audio\":true,\"video\":{\"deviceId\":\"test\",\"mandatory\":"
                                             "{\"maxWidth\":320,\"maxHeight\":240,\"maxFrameRate\":15}}}"));
        QTRY_VERIFY(local);
        offerer->addMediaStream(local);
        offerer->createOffer();
        QTRY_VERIFY(remote);
        QTRY_VERIFY_WITH_TIMEOUT(remote->property("frameCount").toInt() > 0, 10000);

        local->stop();
        delete offerer; // released without a close(): the backend closes it
        delete answerer;
        // Connections, the capture and the received stream are all freed, with no poll.
        QTRY_COMPARE(live(backend, "GstPeerConnection"), 0);
        QTRY_COMPARE(live(backend, "GstLocalMediaStream"), 0);
        QTRY_COMPARE(live(backend, "GstRemoteMediaStream"), 0);
        QCOMPARE(backend->property("livePipelines").toInt(), 0); // every pipeline finalised
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestMediaLeaks test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_leaks.moc"
