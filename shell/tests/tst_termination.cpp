// Termination signals end the program the orderly way: a password whose keyring write was
// still waiting for the event loop when the signal came is there at the next start, the
// settings are on disk and the exit status is 0. A second signal while the shutdown hangs
// on a credential store that never answers ends the process at once.
#include "testprocess.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <QTcpServer>
#include <QTcpSocket>

#include <csignal>

namespace {
const QString host = QStringLiteral(SHELL_TEST_HOST);

// Base for the starts in this file: termination.qml takes the place of the usual root. The hung
// shutdown test adds its own bus address to it.
QProcessEnvironment environment()
{
    QProcessEnvironment environment = TestProcess::hostEnvironment();
    environment.insert(QStringLiteral("MIRAVA_TEST_ROOT"), QStringLiteral(SHELL_TEST_DATA "/termination.qml"));
    return environment;
}

// A missing file reads as empty, so the check that looks for the user name fails instead of
// passing unnoticed.
QByteArray plainSettings()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/Mirava/Mirava.conf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins both output streams, so it doesn't matter on which one the tool prints an item. If the
// tool takes longer than ten seconds, the result is whatever has arrived by then.
QByteArray keyringSearch()
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--unlock"),
                                               QStringLiteral("server"), QStringLiteral("Mirava")});
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput() + tool.readAllStandardError();
}

// A loopback address whose request the test answers only when told: the program's GUI
// thread stays in that synchronous request, whatever signal arrives meanwhile.
class Hold
{
public:
    // No port is given, so the system picks a free one; address() has to be asked after this.
    Hold() { m_server.listen(QHostAddress::LocalHost); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/hold").arg(m_server.serverPort()); }

    // Blocks until the headers of one request are complete. peek() leaves the bytes in the buffer,
    // so each look starts at the beginning of the request; the headers must fit into the 4096
    // bytes looked at.
    bool waitForRequest()
    {
        if (!m_server.waitForNewConnection(15000))
            return false;
        m_request = m_server.nextPendingConnection();
        while (!m_request->peek(4096).contains("\r\n\r\n")) {
            if (!m_request->waitForReadyRead(15000))
                return false;
        }
        return true;
    }

    // Call it after waitForRequest() has returned true: m_request is null until then. The empty
    // body completes the answer at once, and the wait pushes it out, as no event loop runs here.
    void release()
    {
        m_request->write("HTTP/1.0 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_request->waitForBytesWritten(5000);
        m_request->disconnectFromHost();
    }

private:
    QTcpServer m_server;
    // Belongs to m_server, which deletes it along with itself.
    QTcpSocket *m_request = nullptr;
};
}

class TestTermination : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Mirava"));
        QCoreApplication::setApplicationName(QStringLiteral("Mirava"));
        QVERIFY2(qEnvironmentVariable("HOME").startsWith(QStringLiteral("/tmp/")), "runs only in an isolated home");
        // pendingWriteLands() needs a session bus with a keyring that answers, unlike the window
        // tests, which expect no bus.
        QVERIFY2(!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").startsWith(QStringLiteral("disabled")),
                 "needs the private keyring session");
    }

    void pendingWriteLands_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGTERM") << int(SIGTERM) << "SIGTERM";
        QTest::newRow("SIGINT") << int(SIGINT) << "SIGINT";
        QTest::newRow("SIGHUP") << int(SIGHUP) << "SIGHUP";
    }

    // Holds the program's GUI thread in a request, sends the signal, then lets go. At that moment
    // both the password write and the shutdown are waiting for the event loop. Afterwards the
    // settings file, the keyring and a second start must all show the change.
    void pendingWriteLands()
    {
        QFETCH(int, signal);
        QFETCH(QString, name);
        // Different for each row, so a password left by an earlier signal can't make a later row
        // pass.
        const QString secret = QStringLiteral("s3cret-") + name;
        Hold hold;
        {
            TestProcess run(host, {QStringLiteral("--write-password=") + secret, QStringLiteral("--hold=") + hold.address()},
                            environment());
            QVERIFY2(hold.waitForRequest(), qPrintable(run.log()));
            QVERIFY(run.waitForLog(QStringLiteral("password write requested")));
            // Must come before release(): once the request is answered, the event loop could
            // finish the write before the signal arrives.
            run.sendSignal(signal);
            hold.release();
            QVERIFY2(run.waitForExit(), qPrintable(run.log()));
            // QProcess reports a process ended by a signal as CrashExit, so this proves that the
            // program caught the signal and returned by itself.
            QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(run.log()));
            QVERIFY2(run.log().contains(QStringLiteral("Termination requested (") + name + QStringLiteral("): shutting down")),
                     qPrintable(run.log()));
            QVERIFY2(!run.log().contains(QStringLiteral("[warning]")), qPrintable(run.log()));
        }
        // For SIGTERM this looks for "username=termination-s3cret-SIGTERM".
        QVERIFY(plainSettings().contains("username=termination-" + secret.toUtf8()));
        QVERIFY(keyringSearch().contains(secret.toUtf8()));

        // The keyring holding the text isn't enough: a new process has to find the password by the
        // program's own way of reading it.
        TestProcess next(host, {QStringLiteral("--check-password=") + secret}, environment());
        QVERIFY(next.waitForExit());
        QCOMPARE(next.exitCode(), 0);
        QVERIFY2(next.log().contains(QStringLiteral("password stored:true")), qPrintable(next.log()));
    }

    void secondSignalEndsHungShutdown()
    {
        // A bus of the test's own whose Secret Service never answers.
        QProcess bus;
        // The address is printed on standard output for readLine() below. Without forking, the
        // daemon stays a child of this test and can be killed at the end.
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForReadyRead(10000));
        QProcessEnvironment hung = environment();
        hung.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.readLine().trimmed()));
        QProcess service;
        service.setProcessEnvironment(hung);
        service.start(QStringLiteral(FAKE_SECRET_SERVICE), QStringList());
        QVERIFY(service.waitForReadyRead(10000));
        // The program may start only after this line, or it could look for the service before it
        // is there.
        QCOMPARE(service.readLine().trimmed(), QByteArray("ready"));

        TestProcess run(host, {QStringLiteral("--write-password=hung-s3cret")}, hung);
        QVERIFY2(run.waitForLog(QStringLiteral("password write requested")), qPrintable(run.log()));
        run.sendSignal(SIGTERM);
        // Shows that the first signal has been handled and the shutdown is in its wait. Sent back
        // to back, two equal signals can merge into one, and the second would never count.
        QVERIFY2(run.waitForLog(QStringLiteral("Waiting for the credential store to confirm the last change")), qPrintable(run.log()));
        run.sendSignal(SIGTERM);
        QVERIFY(run.waitForExit());
        // Ended by the signal itself, before the bounded wait ran out.
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        // For a process ended by a signal, QProcess gives the signal's number as the exit code.
        QCOMPARE(run.exitCode(), int(SIGTERM));
        QVERIFY2(!run.log().contains(QStringLiteral("did not confirm the last change")), qPrintable(run.log()));

        service.kill();
        service.waitForFinished();
        bus.kill();
        bus.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
