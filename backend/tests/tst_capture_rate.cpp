// A capture thinned to the stream's rate: frames pass at once or are dropped, and what
// passes keeps to the rate asked for.
#include "gstratelimiter.h"

#include <QtTest>

class TestCaptureRate : public QObject
{
    Q_OBJECT
private slots:
    void thinsWithoutHolding_data();
    void thinsWithoutHolding();
    void startsAgainAfterAGap();
};

void TestCaptureRate::thinsWithoutHolding_data()
{
    QTest::addColumn<int>("sourceFps");
    QTest::addColumn<int>("targetFps");
    QTest::addColumn<int>("expected"); // frames passed in 10 s
    QTest::newRow("30 to 15") << 30 << 15 << 150;
    QTest::newRow("30 to 2 (the default)") << 30 << 2 << 20;
    QTest::newRow("25 to 30: all") << 25 << 30 << 250;
    QTest::newRow("30 to 30: all") << 30 << 30 << 300;
    QTest::newRow("60 to 7") << 60 << 7 << 70;
}

void TestCaptureRate::thinsWithoutHolding()
{
    QFETCH(int, sourceFps);
    QFETCH(int, targetFps);
    QFETCH(int, expected);
    GstRateLimiter limiter(targetFps);
    int passed = 0;
    quint64 lastPassed = 0;
    const quint64 step = 1000000000ull / quint64(sourceFps);
    for (int i = 0; i < sourceFps * 10; ++i) {
        const quint64 pts = quint64(i) * step + (i % 3) * 1000000ull; // a little jitter
        if (!limiter.pass(pts))
            continue;
        if (passed > 0)
            QVERIFY2(pts - lastPassed >= 1000000000ull / quint64(targetFps) * 3 / 4 || sourceFps <= targetFps,
                     "frames closer than the interval allows");
        lastPassed = pts;
        ++passed;
    }
    QVERIFY2(qAbs(passed - expected) <= 1, qPrintable(QString::number(passed)));
}

void TestCaptureRate::startsAgainAfterAGap()
{
    GstRateLimiter limiter(2);
    QVERIFY(limiter.pass(0));
    QVERIFY(!limiter.pass(100000000));
    // A stall of several seconds: the next frame passes and the grid starts from it.
    QVERIFY(limiter.pass(5000000000ull));
    QVERIFY(!limiter.pass(5200000000ull));
    QVERIFY(limiter.pass(5450000000ull));
}

QTEST_APPLESS_MAIN(TestCaptureRate)
#include "tst_capture_rate.moc"
