// The ICE list against a real TURN and STUN server (Debian's coturn, started here on the
// test address with a user and a password): with the relay-only policy two connections
// see each other only through the relay, and a first STUN server that never answers does
// not hold the call up; through a relay that loses one packet in ten each way, the picture
// goes on, the viewer shows it at its time and the sender adds forward error correction.
// Runs in a network of its own (isolatednetwork.sh).
#include "connectionpair.h"
#include "turnserver.h"
#include "udpimpairment.h"

#include <QCoreApplication>
#include <QRegularExpression>

class TestMediaRelay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void relayOnlyGoesThroughTheRelay();
    void silentFirstStunServerDoesNotDelay();
    void lossyPathKeepsThePicture();

private:
    QString m_address;
    TurnServer m_turn;
};

void TestMediaRelay::initTestCase()
{
    m_address = qEnvironmentVariable("MIRAVA_TEST_ADDRESS");
    if (m_address.isEmpty())
        QSKIP("needs the test network (run through tests/support/isolatednetwork.sh)");
    QVERIFY2(m_turn.start(m_address), qPrintable(m_turn.failure));
}

void TestMediaRelay::relayOnlyGoesThroughTheRelay()
{
    const QString ice = QStringLiteral("{\"iceTransportPolicy\":\"relay\",\"iceServers\":[%1]}")
                            .arg(m_turn.entry(m_address));
    ConnectionPair pair(ice);
    RTCMediaStream *local = pair.capture();
    QVERIFY2(pair.sendUntilShown(local, 5, 20000), qPrintable(pair.errors.join('\n')));
    QVERIFY2(pair.errors.isEmpty(), qPrintable(pair.errors.join('\n')));

    // Each side offered relayed candidates only, and the relay holds an allocation for
    // each side and passed the media on.
    QVERIFY(!pair.offererCandidates.isEmpty() && !pair.answererCandidates.isEmpty());
    QCOMPARE(ConnectionPair::types(pair.offererCandidates + pair.answererCandidates).toSet(), QSet<QString> { "relay" });
    const QString log = m_turn.log();
    QVERIFY2(log.count(QRegularExpression("ALLOCATE processed, success")) >= 2, qPrintable(log.right(3000)));
    QVERIFY2(log.contains(QRegularExpression("(CHANNEL_BIND|CREATE_PERMISSION) processed, success")),
             qPrintable(log.right(3000)));
    local->stop();
}

void TestMediaRelay::silentFirstStunServerDoesNotDelay()
{
    // 198.51.100.9 is on the test network but nobody is there: requests get no answer. The
    // probe gives it a minute (MIRAVA_STUN_TIMEOUT_MS), so a call that waited for the
    // choice would show no picture within this test's limits.
    const QString ice = QStringLiteral("[{\"urls\":\"stun:198.51.100.9:3478\"},{\"urls\":\"stun:%1:%2\"},%3]")
                            .arg(m_address).arg(m_turn.port).arg(m_turn.entry(m_address));
    ConnectionPair pair(ice);
    RTCMediaStream *local = pair.capture();
    QVERIFY2(pair.sendUntilShown(local, 5, 20000), qPrintable(pair.errors.join('\n')));
    QVERIFY2(pair.errors.isEmpty(), qPrintable(pair.errors.join('\n')));
    QVERIFY(ConnectionPair::types(pair.offererCandidates).contains("host"));
    local->stop();
}

namespace {
QStringList s_logged;
QtMessageHandler s_previous = nullptr;
void keepLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    s_logged << message;
    s_previous(type, context, message);
}
}

void TestMediaRelay::lossyPathKeepsThePicture()
{
    // Only the sender's leg loses packets, as its media and the viewer's feedback pass it.
    UdpImpairment impairment { QHostAddress(m_address), QHostAddress(m_address), m_turn.port };
    const QString senderIce = QStringLiteral("{\"iceTransportPolicy\":\"relay\",\"iceServers\":[%1]}")
                                  .arg(m_turn.entry(m_address, impairment.port()));
    const QString viewerIce = QStringLiteral("{\"iceTransportPolicy\":\"relay\",\"iceServers\":[%1]}")
                                  .arg(m_turn.entry(m_address));
    s_logged.clear();
    s_previous = qInstallMessageHandler(keepLog);
    ConnectionPair pair(senderIce, viewerIce);
    RTCMediaStream *local = pair.capture(30, false, 2000);
    const bool shown = pair.sendUntilShown(local, 1, 20000);
    qInstallMessageHandler(s_previous);
    QVERIFY2(shown, qPrintable(pair.errors.join('\n')));

    // Then the path loses packets (a handshake through such a path is not what is tested
    // here: its DTLS exchange can take longer than the test should). Packets are lost and
    // asked for again: the receive latency rises and the one video sink shows pictures at
    // their time; pictures keep coming (each loss that stays is answered by a keyframe),
    // as many as five seconds of them.
    UdpImpairment::Settings lossy;
    lossy.loss = 0.10;
    lossy.delayMs = 50;
    impairment.setSettings(lossy);
    s_previous = qInstallMessageHandler(keepLog);
    const int first = ConnectionPair::frames(pair.received.first());
    const bool going = QTest::qWaitFor([&] { return ConnectionPair::frames(pair.received.first()) >= first + 150; }, 60000);
    qInstallMessageHandler(s_previous);
    QVERIFY2(going, qPrintable(QStringLiteral("%1 pictures after the first").arg(ConnectionPair::frames(pair.received.first()) - first)));
    QVERIFY2(!s_logged.filter(QRegularExpression("receive latency 100 -> \\d+ ms")).isEmpty(), qPrintable(s_logged.join('\n')));
    QVERIFY2(s_logged.contains(QStringLiteral("RTCPeerConnection: pictures of 1 video sinks shown at their time")),
             qPrintable(s_logged.join('\n')));
    // The sender heard of the losses (NACKs) and adds forward error correction.
    QVERIFY2(s_logged.contains(QStringLiteral("RTCPeerConnection: the receiver loses packets, forward error correction 0 -> 50 %")),
             qPrintable(s_logged.join('\n')));
    QVERIFY(impairment.dropped > 0);
    QVERIFY2(pair.errors.isEmpty(), qPrintable(pair.errors.join('\n')));
    local->stop();
}

int main(int argc, char **argv)
{
    qputenv("MIRAVA_STUN_TIMEOUT_MS", "60000");
    QCoreApplication app(argc, argv);
    TestMediaRelay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_relay.moc"
