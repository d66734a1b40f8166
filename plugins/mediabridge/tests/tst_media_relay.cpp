// The ICE list against a real TURN and STUN server (Debian's coturn, started here on the
// test address with a user and a password): with the relay-only policy two connections
// see each other only through the relay, and a first STUN server that never answers does
// not hold the call up. Runs in a network of its own (isolatednetwork.sh).
#include "connectionpair.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>

class TestMediaRelay : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void relayOnlyGoesThroughTheRelay();
    void silentFirstStunServerDoesNotDelay();

private:
    QString turnLog() { return m_log += QString::fromUtf8(m_turn.readAllStandardOutput()); }
    int relayPort() const { return m_port; }

    QString m_address;
    QTemporaryDir m_dir;
    QProcess m_turn;
    QString m_log;
    int m_port = 0;
};

void TestMediaRelay::initTestCase()
{
    m_address = qEnvironmentVariable("MIRAVA_TEST_ADDRESS");
    if (m_address.isEmpty())
        QSKIP("needs the test network (run through isolatednetwork.sh)");
    const QString turnserver = QStandardPaths::findExecutable("turnserver");
    QVERIFY2(!turnserver.isEmpty(), "coturn is installed (scripts/debian-packages.txt)");
    {
        QUdpSocket probe; // a free port of the test address for the relay's listener
        QVERIFY(probe.bind(QHostAddress(m_address), 0));
        m_port = probe.localPort();
    }
    m_turn.setProcessChannelMode(QProcess::MergedChannels);
    m_turn.start(turnserver, { "-n", "--listening-ip=" + m_address, "--relay-ip=" + m_address,
                               QStringLiteral("--listening-port=%1").arg(m_port), "--min-port=49160",
                               "--max-port=49400", "--lt-cred-mech", "--user=mirava:relay-secret",
                               "--realm=mirava.test", "--no-tls", "--no-dtls", "--no-cli", "--log-file=stdout",
                               "--simple-log", "--verbose", "--userdb=" + m_dir.filePath("turndb"),
                               "--pidfile=" + m_dir.filePath("turn.pid") });
    QVERIFY(m_turn.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(turnLog().contains("turn server id=0 created"), 10000);
}

void TestMediaRelay::cleanupTestCase()
{
    if (m_turn.state() != QProcess::NotRunning) {
        m_turn.terminate();
        if (!m_turn.waitForFinished(5000))
            m_turn.kill();
    }
}

void TestMediaRelay::relayOnlyGoesThroughTheRelay()
{
    const QString ice = QStringLiteral("{\"iceTransportPolicy\":\"relay\",\"iceServers\":["
                                       "{\"urls\":\"turn:%1:%2\",\"username\":\"mirava\",\"credential\":\"relay-secret\"}]}")
                            .arg(m_address).arg(m_port);
    ConnectionPair pair(ice);
    RTCMediaStream *local = pair.capture();
    QVERIFY(local);
    pair.offerer->addMediaStream(local);
    pair.offerer->createOffer();
    QTRY_COMPARE_WITH_TIMEOUT(pair.received.size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ConnectionPair::frames(pair.received.first()) > 5, 20000);
    QVERIFY2(pair.errors.isEmpty(), qPrintable(pair.errors.join('\n')));

    // Each side offered relayed candidates only, and the relay holds an allocation for
    // each side and passed the media on.
    QVERIFY(!pair.offererCandidates.isEmpty() && !pair.answererCandidates.isEmpty());
    QCOMPARE(ConnectionPair::types(pair.offererCandidates + pair.answererCandidates).toSet(), QSet<QString> { "relay" });
    const QString log = turnLog();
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
    const QString ice = QStringLiteral("[{\"urls\":\"stun:198.51.100.9:3478\"},{\"urls\":\"stun:%1:%2\"},"
                                       "{\"urls\":\"turn:%1:%2\",\"username\":\"mirava\",\"credential\":\"relay-secret\"}]")
                            .arg(m_address).arg(m_port);
    ConnectionPair pair(ice);
    RTCMediaStream *local = pair.capture();
    QVERIFY(local);
    pair.offerer->addMediaStream(local);
    pair.offerer->createOffer();
    QTRY_COMPARE_WITH_TIMEOUT(pair.received.size(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(ConnectionPair::frames(pair.received.first()) > 5, 20000);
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
