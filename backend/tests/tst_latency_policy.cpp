// The receive latency a connection's jitter buffers get: the configured one on a clean
// path, about two retransmission round trips once the path needs retransmissions, a round
// trip more for each loss that a settled latency did not prevent (within the bounds), and
// back down only after a calm spell, or at once when nothing was asked for again. And the
// share of forward error correction a sender adds: all of it while its receiver asks for
// retransmissions, none once it has asked for none for a while.
#include "gstfecadapter.h"
#include "gstlatencyadapter.h"

#include <QtTest>

class TestLatencyPolicy : public QObject
{
    Q_OBJECT
private slots:
    void nextLatency_data();
    void nextLatency();
    void nextFecPercentage_data();
    void nextFecPercentage();
};

void TestLatencyPolicy::nextLatency_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("lost");
    QTest::addColumn<bool>("retransmitted");
    QTest::addColumn<int>("rtt");
    QTest::addColumn<int>("calmFor");
    QTest::addColumn<int>("quietFor");
    QTest::addColumn<int>("heldFor");
    QTest::addColumn<int>("expected");
    //                                                        current  lost  rtx   rtt  calm   quiet  held  expected
    QTest::newRow("clean path keeps the base")                 << 100 << false << false << 0 << 1000 << 1000 << 0 << 100;
    QTest::newRow("loss, round trip unknown")                  << 100 << true << true << 0 << 0 << 0 << 0 << 360;
    QTest::newRow("loss, 110 ms round trip")                   << 100 << true << true << 110 << 0 << 0 << 0 << 280;
    QTest::newRow("loss on a long path: at most the bound")    << 100 << true << true << 900 << 0 << 0 << 0 << 600;
    QTest::newRow("loss on a short path: never below the base") << 100 << true << true << 10 << 0 << 0 << 0 << 100;
    QTest::newRow("never lowered by a loss")                   << 500 << true << true << 110 << 0 << 0 << 0 << 500;
    QTest::newRow("calm, not for long enough")                 << 300 << false << true << 110 << 29999 << 0 << 0 << 300;
    QTest::newRow("calm spell: one step down")                 << 300 << false << false << 110 << 30000 << 0 << 0 << 280;
    QTest::newRow("steps stop at the base")                    << 110 << false << false << 110 << 60000 << 0 << 0 << 100;
    QTest::newRow("a retransmission raises before any loss")   << 100 << false << true << 110 << 60000 << 0 << 0 << 280;
    QTest::newRow("retransmitting: steps stop at their time")  << 290 << false << true << 110 << 30000 << 0 << 0 << 280;
    QTest::newRow("retransmitting: steps go on above it")      << 400 << false << true << 110 << 30000 << 0 << 0 << 380;
    QTest::newRow("still lost once settled: a round trip more") << 280 << true << true << 110 << 0 << 0 << 1000 << 390;
    QTest::newRow("still lost just after a raise: wait")       << 280 << true << true << 110 << 0 << 0 << 999 << 280;
    QTest::newRow("still lost at the bound: stays")            << 560 << true << true << 110 << 0 << 0 << 5000 << 600;
    QTest::newRow("the base itself is never escalated")        << 100 << true << true << 10 << 0 << 0 << 5000 << 100;
    QTest::newRow("quiet, not for long enough")                << 400 << false << false << 110 << 9999 << 9999 << 0 << 400;
    QTest::newRow("quiet spell: back to the base at once")     << 400 << false << false << 110 << 10000 << 10000 << 0 << 100;
}

void TestLatencyPolicy::nextLatency()
{
    QFETCH(int, current);
    QFETCH(bool, lost);
    QFETCH(bool, retransmitted);
    QFETCH(int, rtt);
    QFETCH(int, calmFor);
    QFETCH(int, quietFor);
    QFETCH(int, heldFor);
    QFETCH(int, expected);
    GstLatencyAdapter::Observation seen;
    seen.lost = lost;
    seen.retransmitted = retransmitted;
    seen.rttMs = rtt;
    seen.calmForMs = calmFor;
    seen.quietForMs = quietFor;
    seen.heldForMs = heldFor;
    QCOMPARE(GstLatencyAdapter::nextLatency(GstLatencyAdapter::Policy {}, current, seen), expected);
}

void TestLatencyPolicy::nextFecPercentage_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("quietFor");
    QTest::addColumn<int>("expected");
    QTest::newRow("clean path: none") << 0 << false << 60000 << 0;
    QTest::newRow("a retransmission asked for: all of it") << 0 << true << 0 << 50;
    QTest::newRow("asked again: stays") << 50 << true << 0 << 50;
    QTest::newRow("quiet, not for long enough") << 50 << false << 9999 << 50;
    QTest::newRow("quiet spell: none") << 50 << false << 10000 << 0;
}

void TestLatencyPolicy::nextFecPercentage()
{
    QFETCH(int, current);
    QFETCH(bool, asked);
    QFETCH(int, quietFor);
    QFETCH(int, expected);
    QCOMPARE(GstFecAdapter::nextPercentage(50, current, asked, quietFor, 10000), expected);
}

QTEST_GUILESS_MAIN(TestLatencyPolicy)
#include "tst_latency_policy.moc"
