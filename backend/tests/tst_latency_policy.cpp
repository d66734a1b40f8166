// The receive latency a connection's jitter buffers get: the configured one on a clean
// path, about two retransmission round trips once packets are lost (within the bounds),
// and back down only after a calm spell.
#include "gstlatencyadapter.h"

#include <QtTest>

class TestLatencyPolicy : public QObject
{
    Q_OBJECT
private slots:
    void nextLatency_data();
    void nextLatency();
};

void TestLatencyPolicy::nextLatency_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<int>("rtt");
    QTest::addColumn<int>("calmFor");
    QTest::addColumn<int>("expected");
    QTest::newRow("clean path keeps the base") << 100 << false << 0 << 1000 << 100;
    QTest::newRow("loss, round trip unknown") << 100 << true << 0 << 0 << 360;
    QTest::newRow("loss, 110 ms round trip") << 100 << true << 110 << 0 << 280;
    QTest::newRow("loss on a long path: at most the bound") << 100 << true << 900 << 0 << 600;
    QTest::newRow("loss on a short path: never below the base") << 100 << true << 10 << 0 << 100;
    QTest::newRow("never lowered by a loss") << 500 << true << 110 << 0 << 500;
    QTest::newRow("calm, not for long enough") << 300 << false << 110 << 29999 << 300;
    QTest::newRow("calm spell: one step down") << 300 << false << 110 << 30000 << 280;
    QTest::newRow("steps stop at the base") << 110 << false << 110 << 60000 << 100;
}

void TestLatencyPolicy::nextLatency()
{
    QFETCH(int, current);
    QFETCH(bool, lost);
    QFETCH(int, rtt);
    QFETCH(int, calmFor);
    QFETCH(int, expected);
    QCOMPARE(GstLatencyAdapter::nextLatency(GstLatencyAdapter::Policy {}, current, lost, rtt, calmFor), expected);
}

QTEST_GUILESS_MAIN(TestLatencyPolicy)
#include "tst_latency_policy.moc"
