/*
 * Feeds X resource texts to the parser row by row and compares the factor it returns, which is the
 * dpi divided by 96, or 0 where there is no usable setting. A separate test checks that apply()
 * returns 0 and leaves QT_SCALE_FACTOR alone when that is already set.
 */
#include "desktopscale.h"

#include <QtTest>

// The desktop's scaling from the X resources: what counts as a setting, what is ignored.
class TestDesktopScale : public QObject
{
    Q_OBJECT

private slots:
    void factor_data()
    {
        QTest::addColumn<QByteArray>("resources");
        QTest::addColumn<qreal>("factor");
        QTest::newRow("200 %") << QByteArray("Xft.dpi:\t192\n") << qreal(2);
        QTest::newRow("150 % among others") << QByteArray("Xcursor.size:\t24\nXft.dpi:\t144\nXft.antialias:\t1\n") << qreal(1.5);
        // 120 / 96 = 1.25: blanks around the name and a missing final newline do not matter.
        QTest::newRow("spaces, no newline") << QByteArray("  Xft.dpi :  120") << qreal(1.25);
        QTest::newRow("the last setting holds") << QByteArray("Xft.dpi:\t96\nXft.dpi:\t192\n") << qreal(2);
        QTest::newRow("100 %") << QByteArray("Xft.dpi:\t96\n") << qreal(1);
        QTest::newRow("none") << QByteArray("Xcursor.size:\t24\n") << qreal(0);
        QTest::newRow("empty") << QByteArray() << qreal(0);
        QTest::newRow("not a number") << QByteArray("Xft.dpi:\tlarge\n") << qreal(0);
        // 10 / 96 is about 0.1 and, in the next row, 4800 / 96 = 50; both count as no setting, not
        // as a value to clamp.
        QTest::newRow("too small") << QByteArray("Xft.dpi:\t10\n") << qreal(0);
        QTest::newRow("too large") << QByteArray("Xft.dpi:\t4800\n") << qreal(0);
        QTest::newRow("a longer name") << QByteArray("Xft.dpiscale:\t192\n") << qreal(0);
        // The explicit length keeps the leading NUL, where the constructor would otherwise stop
        // and give an empty array.
        QTest::newRow("garbage") << QByteArray("\0\xff:::\n:", 8) << qreal(0);
    }

    void factor()
    {
        QFETCH(QByteArray, resources);
        QFETCH(qreal, factor);
        QCOMPARE(DesktopScale::factorFromResources(resources), factor);
    }

    // A scaling chosen through Qt's own variables is left as it is.
    void qtScalingWins()
    {
        qputenv("QT_SCALE_FACTOR", "1.5");
        QCOMPARE(DesktopScale::apply(), qreal(0));
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("1.5"));
        qunsetenv("QT_SCALE_FACTOR");
    }
};

QTEST_APPLESS_MAIN(TestDesktopScale)
#include "tst_desktopscale.moc"
