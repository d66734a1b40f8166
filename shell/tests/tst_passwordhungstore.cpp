// A credential store that never answers: the bridge waits a bounded time once, then
// keeps the password in memory for the run, and the interface is not held up again.
#include "window.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Keeps messages for the test to count and passes each one on to the earlier handler, so they
// still appear in the test's output.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type >= QtWarningMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}
}

class TestPasswordHungStore : public QObject
{
    Q_OBJECT
private slots:
    void boundedWait()
    {
        // The settings path read at the end, Mirava/Mirava.conf, follows from these two names.
        QCoreApplication::setOrganizationName(QStringLiteral("Mirava"));
        QCoreApplication::setApplicationName(QStringLiteral("Mirava"));
        QVERIFY(qEnvironmentVariable("HOME").startsWith(QStringLiteral("/tmp/")));
        QProcess service;
        service.start(QStringLiteral(FAKE_SECRET_SERVICE), QStringList());
        QVERIFY(service.waitForReadyRead(10000));
        // The fake service prints this only once it owns the bus name; a bridge created earlier
        // could find no store at all instead of a silent one.
        QCOMPARE(service.readLine().trimmed(), QByteArray("ready"));
        previousHandler = qInstallMessageHandler(collect);

        {
            Window window;
            QElapsedTimer clock;
            clock.start();
            // This first read is the one that pays for the wait, and it yields an empty password.
            QCOMPARE(window.getSetting(QStringLiteral("password")), QString());
            const qint64 waited = clock.elapsed();
            QVERIFY2(waited < 6000, qPrintable(QString::number(waited)));
            QCOMPARE(warnings.filter(QStringLiteral("did not answer in time")).size(), 1);

            clock.restart();
            window.setSetting(QStringLiteral("password"), QStringLiteral("hung-s3cret"));
            QCOMPARE(window.getSetting(QStringLiteral("password")), QStringLiteral("hung-s3cret"));
            // Half a second for a write and a read together leaves no room for another wait on the
            // store.
            QVERIFY(clock.elapsed() < 500);
            QCOMPARE(warnings.filter(QStringLiteral("Credential store")).size(), 1);
        }
        // The bridge has been destroyed by now, so settings it wrote on the way out are covered
        // too. A missing file also passes.
        QFile plain(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/Mirava/Mirava.conf"));
        QVERIFY(!plain.open(QIODevice::ReadOnly) || !plain.readAll().contains("hung-s3cret"));
        service.kill();
        service.waitForFinished();
    }
};

QTEST_MAIN(TestPasswordHungStore)
#include "tst_passwordhungstore.moc"
