// Cameras switched on and off all evening on one connection: a stopped track's m-line
// carries the next track, and the receiver follows an m-line that is reused for a new
// track, so every capture gives a picture at the viewer and the offer does not grow.
#include "connectionpair.h"

#include <QCoreApplication>
#include <QRegularExpression>

class TestMediaTransceivers : public QObject
{
    Q_OBJECT
private slots:
    void fiftyCameraCycles();
};

static int mlines(const QString &descriptionJson)
{
    const QString sdp = QJsonDocument::fromJson(descriptionJson.toUtf8()).object().value("sdp").toString();
    return sdp.count(QRegularExpression("(^|\n)m="));
}

void TestMediaTransceivers::fiftyCameraCycles()
{
    ConnectionPair pair(QStringLiteral("[]"));
    QSignalSpy offers(pair.offerer.get(), &RTCPeerConnection::localDescription);
    QSignalSpy removed(pair.answerer.get(), &RTCPeerConnection::removeStream);
    const int cycles = qEnvironmentVariableIntValue("MIRAVA_CAMERA_CYCLES") > 0
        ? qEnvironmentVariableIntValue("MIRAVA_CAMERA_CYCLES") : 50;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        // The camera goes on: a capture with sound, sent, renegotiated.
        RTCMediaStream *camera = pair.capture(15, true);
        QVERIFY2(camera, qPrintable(QStringLiteral("cycle %1: capture").arg(cycle)));
        pair.offerer->addMediaStream(camera);
        pair.offerer->createOffer();
        QVERIFY2(QTest::qWaitFor([&] { return pair.received.size() == cycle + 1; }, 10000),
                 qPrintable(QStringLiteral("cycle %1: the viewer gets the stream").arg(cycle)));
        RTCMediaStream *shown = pair.received.last();
        QVERIFY2(QTest::qWaitFor([&] { return ConnectionPair::frames(shown) > 2; }, 10000),
                 qPrintable(QStringLiteral("cycle %1: the viewer sees a picture").arg(cycle)));
        QVERIFY2(pair.errors.isEmpty(), qPrintable(pair.errors.join('\n')));
        QCOMPARE(mlines(offers.last().at(0).toString()), 2); // one video, one audio, reused

        // ... and off: removed, stopped, renegotiated; the viewer sees it end.
        pair.offerer->removeMediaStream(camera);
        camera->stop();
        pair.offerer->createOffer();
        QVERIFY2(QTest::qWaitFor([&] { return removed.count() == cycle + 1; }, 10000),
                 qPrintable(QStringLiteral("cycle %1: the viewer sees the stream end").arg(cycle)));
    }
}

int main(int argc, char **argv)
{
    qputenv("MIRAVA_CAPTURE_SOURCE", "test");
    QCoreApplication app(argc, argv);
    TestMediaTransceivers test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_transceivers.moc"
