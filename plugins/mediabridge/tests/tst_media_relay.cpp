// The ICE list against a real TURN and STUN server (Debian's coturn, started here on the
// test address with a user and a password): with the relay-only policy two connections
// see each other only through the relay, and a first STUN server that never answers does
// not hold the call up. Runs in a network of its own (isolatednetwork.sh).
#include "connectionpair.h"
#include "turnserver.h"

#include <QCoreApplication>
#include <QRegularExpression>

class TestMediaRelay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void relayOnlyGoesThroughTheRelay();
    void silentFirstStunServerDoesNotDelay();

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

int main(int argc, char **argv)
{
    qputenv("MIRAVA_STUN_TIMEOUT_MS", "60000");
    QCoreApplication app(argc, argv);
    TestMediaRelay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_relay.moc"
