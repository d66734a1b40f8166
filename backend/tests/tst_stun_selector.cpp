// The STUN server of a list: the first entry, in the list's order, that answers a binding
// request, against small STUN servers on loopback that answer, answer late or stay silent.
#include "gststunselector.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {
// Answers binding requests after `delayMs`, or never when it is negative.
class FakeStun : public QObject
{
public:
    explicit FakeStun(int delayMs)
    {
        socket.bind(QHostAddress(QHostAddress::LocalHost), 0);
        connect(&socket, &QUdpSocket::readyRead, this, [this, delayMs] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram request = socket.receiveDatagram();
                ++requests;
                if (delayMs < 0 || request.data().size() < 20)
                    continue;
                QByteArray answer = request.data().left(20);
                qToBigEndian<quint16>(0x0101, answer.data());
                QTimer::singleShot(delayMs, this, [this, answer, request] {
                    socket.writeDatagram(answer, request.senderAddress(), quint16(request.senderPort()));
                });
            }
        });
    }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(socket.localPort()); }

    QUdpSocket socket;
    int requests = 0;
};
}

class TestStunSelector : public QObject
{
    Q_OBJECT
private slots:
    void firstThatAnswersInOrder_data();
    void firstThatAnswersInOrder();
    void oneEntryNeedsNoProbe();
};

void TestStunSelector::firstThatAnswersInOrder_data()
{
    QTest::addColumn<QList<int>>("delays");  // per fake server; -1 silent, -2 a name that does not resolve
    QTest::addColumn<int>("chosen");         // index into the list, -1 none
    QTest::newRow("silent first") << QList<int> { -1, 0, 0 } << 1;
    QTest::newRow("both answer: the first") << QList<int> { 0, 0 } << 0;
    QTest::newRow("the first answers later than the second") << QList<int> { 150, 0 } << 0;
    QTest::newRow("unknown name first") << QList<int> { -2, -1, 0 } << 2;
    QTest::newRow("nobody answers") << QList<int> { -1, -1 } << -1;
}

void TestStunSelector::firstThatAnswersInOrder()
{
    QFETCH(QList<int>, delays);
    QFETCH(int, chosen);
    std::vector<std::unique_ptr<FakeStun>> fakes;
    QStringList servers;
    for (int delay : delays) {
        if (delay == -2) {
            servers << QStringLiteral("stun.invalid:3478");
            continue;
        }
        fakes.emplace_back(new FakeStun(delay));
        servers << fakes.back()->server();
    }
    GstStunSelector selector(400);
    QSignalSpy decisions(&selector, &GstStunSelector::chosen);
    QCOMPARE(selector.serverFor(servers), QString()); // nothing waits: the probe starts
    QTRY_COMPARE(decisions.count(), 1);
    const QString expected = chosen >= 0 ? servers.at(chosen) : QString();
    QCOMPARE(decisions.at(0).at(0).toStringList(), servers);
    QCOMPARE(decisions.at(0).at(1).toString(), expected);
    QCOMPARE(selector.serverFor(servers), expected); // kept for the next connection
    for (const auto &fake : fakes)
        QVERIFY2(fake->requests > 0, "every entry was asked");
    QTest::qWait(50);
    QCOMPARE(decisions.count(), 1);
}

void TestStunSelector::oneEntryNeedsNoProbe()
{
    GstStunSelector selector(400);
    QSignalSpy decisions(&selector, &GstStunSelector::chosen);
    QCOMPARE(selector.serverFor({ QStringLiteral("127.0.0.1:9") }), QStringLiteral("127.0.0.1:9"));
    QCOMPARE(selector.serverFor({}), QString());
    QCOMPARE(decisions.count(), 0);
}

QTEST_GUILESS_MAIN(TestStunSelector)
#include "tst_stun_selector.moc"
