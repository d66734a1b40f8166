// A second start hands a mirava:// address to the running instance and exits 0; the
// running one (the start-up routine with a small root) emits callFromURL. Two real
// processes, and raw clients for what must be refused.
#include "instancechannel.h"
#include "testprocess.h"

#include <QDir>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QProcess>
#include <QLocalSocket>
#include <QtTest>

#include <csignal>

#include <unistd.h>

namespace {
const QString host = QStringLiteral(SHELL_TEST_HOST);
const QString program = QStringLiteral(SHELL_PROGRAM);

// Sends one raw message to the running instance and collects the reply until the peer closes or
// stays silent for a second. A refusal therefore shows as an empty reply, while a failed
// connection returns a text that no row expects, so it cannot pass for a refusal.
QByteArray exchange(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(InstanceChannel::serverName());
    if (!socket.waitForConnected(3000))
        return "not connected";
    socket.write(message);
    socket.waitForBytesWritten(3000);
    QByteArray reply;
    while (socket.waitForReadyRead(1000))
        reply += socket.readAll();
    return reply;
}
}

class TestInstanceChannel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the remaining tests, so no process is started on the
        // socket of a real session.
        QVERIFY2(qEnvironmentVariable("XDG_RUNTIME_DIR").startsWith(QStringLiteral("/tmp/")), "runs only in an isolated home");
        QVERIFY(InstanceChannel::serverName().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
        // The user id in the name keeps the channels of two users apart.
        QVERIFY(InstanceChannel::serverName().contains(QString::number(getuid())));
    }

    void addressInArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("address");
        QTest::newRow("none") << QStringList{"/bin/Mirava", "--help"} << QString();
        QTest::newRow("last") << QStringList{"/bin/Mirava", "--res_id=3", "mirava://auth/abc"} << "mirava://auth/abc";
        QTest::newRow("scheme in capitals") << QStringList{"/bin/Mirava", "MIRAVA://auth/abc"} << "MIRAVA://auth/abc";
        // The first argument is the program's own path and is skipped, even when it looks like an
        // address.
        QTest::newRow("program path is no address") << QStringList{"mirava://auth/abc"} << QString();
        // The trailing equals signs belong to the token and have to arrive unchanged.
        QTest::newRow("padded token") << QStringList{"/bin/Mirava", "mirava://auth/YWJj=="} << "mirava://auth/YWJj==";
        QTest::newRow("other scheme") << QStringList{"/bin/Mirava", "https://example.org/"} << QString();
        QTest::newRow("scheme without address") << QStringList{"/bin/Mirava", "mirava:auth"} << QString();
        QTest::newRow("option that mentions it") << QStringList{"/bin/Mirava", "--url=mirava://x"} << QString();
        // A line break inside the address yields no address at all, not the part before the break.
        QTest::newRow("control characters") << QStringList{"/bin/Mirava", "mirava://auth/a\nb"} << QString();
    }

    void addressInArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, address);
        QCOMPARE(InstanceChannel::addressIn(arguments), address);
    }

    // The exit code tells the two outcomes apart: 0 means the address was handed over. The first
    // process must have logged its title before the second starts, or there might be no instance
    // yet to take the address.
    void secondStartForwards()
    {
        TestProcess first(host, {}, TestProcess::hostEnvironment());
        QVERIFY2(first.waitForLog(QStringLiteral("title:")), qPrintable(first.log()));

        TestProcess second(program, {QStringLiteral("mirava://auth/abc")}, TestProcess::hostEnvironment());
        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.log().contains(QStringLiteral("Opened address handed to the running instance")), qPrintable(second.log()));
        // The newline in the expected text makes the match reach the end of the address, so one
        // with extra characters after it would not pass.
        QVERIFY2(first.waitForLog(QStringLiteral("callFromURL:mirava://auth/abc\n")), qPrintable(first.log()));

        // Without an address a second start is a start of its own: nothing reaches the first.
        TestProcess third(program, {QStringLiteral("--help")}, TestProcess::hostEnvironment());
        // Still running after two seconds is a pass; if it did end, the code must not be 0, which
        // would look like a hand-over.
        const bool exited = third.waitForExit(2000);
        QVERIFY(!exited || third.exitCode() != 0);
        QVERIFY(!third.log().contains(QStringLiteral("handed")));
        third.kill();
        // The one line comes from the second start; a count of 2 would mean that the third had
        // reached the first as well.
        QCOMPARE(first.log().count(QStringLiteral("callFromURL:")), 1);
        QVERIFY(first.running());
    }

    // The program on both sides: the running one's root view takes the address.
    void runningProgramReceives()
    {
        TestProcess first(program, {QStringLiteral("--url=http://127.0.0.1:9")}, TestProcess::hostEnvironment());
        // The interface must have rendered before the address is sent, so that its view is there
        // to receive it. Loading it gets 30 seconds instead of the default 15.
        QVERIFY2(first.waitForLog(QStringLiteral("App_Index_View.render: end"), 30000), qPrintable(first.log()));
        TestProcess second(program, {QStringLiteral("mirava://auth/abc")}, TestProcess::hostEnvironment());
        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(first.waitForLog(QStringLiteral("App_Index_View.onCallFromURL: end")), qPrintable(first.log()));
        QVERIFY(first.running());
    }

    // A clicked link: the desktop opens the address with the registered program, which
    // hands it to the instance that runs.
    void openedThroughTheDesktop()
    {
        TestProcess first(host, {}, TestProcess::hostEnvironment());
        QVERIFY2(first.waitForLog(QStringLiteral("title:")), qPrintable(first.log()));
        // xdg-open picks the program by the scheme's registration, so the test needs Mirava
        // registered as the handler in this environment.
        TestProcess opener(QStringLiteral("xdg-open"), {QStringLiteral("mirava://auth/clicked")}, TestProcess::hostEnvironment());
        QVERIFY(opener.waitForExit());
        QCOMPARE(opener.exitCode(), 0);
        // The opener's exit code speaks only for the opener; the delivery itself is proved by the
        // first instance's log.
        QVERIFY2(first.waitForLog(QStringLiteral("callFromURL:mirava://auth/clicked\n")), qPrintable(first.log()));
    }

    // Without a private runtime folder the socket lives in the shared temporary folder,
    // where another user could take the name first: the token must not go there.
    void nameTakenByAnotherUser()
    {
        if (getuid() != 0)
            QSKIP("needs root to start a process as another user");
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/mirava-shared-XXXXXX"));
        QVERIFY(folder.isValid());
        const QString shared = folder.path();
        // Mode 1777 is that of a usual /tmp: everyone may create files, but the sticky bit keeps
        // users from removing each other's.
        QVERIFY(QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("1777"), shared}) == 0);
        QProcessEnvironment environment = TestProcess::hostEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        // QDir::tempPath() follows TMPDIR, and both processes get this environment, so they
        // resolve the plain socket name in the same folder.
        environment.insert(QStringLiteral("TMPDIR"), shared);
        const QString name = QStringLiteral("Mirava-%1").arg(getuid());

        // setpriv changes the user and group ids and drops the extra groups, so the socket belongs
        // to someone other than the user who runs the second process.
        TestProcess squatter(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                             QStringLiteral("--clear-groups"), QStringLiteral(SHELL_SQUATTER), name}, environment);
        // The name has to be taken before the program starts, or the program would find no foreign
        // socket to refuse.
        QVERIFY2(squatter.waitForLog(QStringLiteral("listening")), qPrintable(squatter.log()));

        TestProcess second(program, {QStringLiteral("mirava://auth/s3cret-token")}, environment);
        QVERIFY2(second.waitForLog(QStringLiteral("belongs to another user")), qPrintable(second.log()));
        second.kill();
        // A token sent in spite of the warning would need a moment to arrive and be printed;
        // without the pause its absence would prove little.
        QTest::qWait(200);
        QVERIFY2(!squatter.log().contains(QStringLiteral("s3cret-token")), qPrintable(squatter.log()));
    }

    void onlyAddressesObeyed_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("emitted");
        QTest::newRow("address") << QByteArray("mirava://auth/def\n") << QByteArray("ok\n") << "callFromURL:mirava://auth/def\n";
        QTest::newRow("other text") << QByteArray("--json={\"url\":\"x\"}\n") << QByteArray() << QString();
        QTest::newRow("other scheme") << QByteArray("file:///etc/passwd\n") << QByteArray() << QString();
        // 14 characters of prefix and 9000 more make 9014 bytes with no newline, so the instance
        // must give up on a message that never ends.
        QTest::newRow("oversized") << QByteArray("mirava://auth/") + QByteArray(9000, 'a') << QByteArray() << QString();
        // The client connects and sends nothing, which must neither bring a reply nor disturb the
        // instance.
        QTest::newRow("silent client") << QByteArray() << QByteArray() << QString();
    }

    void onlyAddressesObeyed()
    {
        QFETCH(QByteArray, message);
        QFETCH(QByteArray, reply);
        QFETCH(QString, emitted);
        TestProcess first(host, {}, TestProcess::hostEnvironment());
        QVERIFY2(first.waitForLog(QStringLiteral("title:")), qPrintable(first.log()));
        QCOMPARE(exchange(message), reply);
        if (!emitted.isEmpty())
            QVERIFY2(first.waitForLog(emitted), qPrintable(first.log()));
        // Leaves time for a late or repeated signal, so that the count below is final: exactly one
        // for the valid address, none for the others.
        QTest::qWait(300);
        QCOMPARE(first.log().count(QStringLiteral("callFromURL:")), emitted.isEmpty() ? 0 : 1);
        QVERIFY(first.running());
    }

    void staleSocketReplaced()
    {
        {
            TestProcess crashed(host, {}, TestProcess::hostEnvironment());
            QVERIFY(crashed.waitForLog(QStringLiteral("title:")));
            // SIGKILL cannot be caught, so the process gets no chance to remove its socket file.
            crashed.sendSignal(SIGKILL);
            QVERIFY(crashed.waitForExit());
        }
        // Killed, as a crash would end it: the socket file stays behind.
        QVERIFY(QFileInfo::exists(InstanceChannel::serverName()));
        TestProcess first(host, {}, TestProcess::hostEnvironment());
        QVERIFY2(first.waitForLog(QStringLiteral("title:")), qPrintable(first.log()));
        // The title shows only that the new instance started; a successful hand-over shows that it
        // really listens on the name the dead one left behind.
        TestProcess second(program, {QStringLiteral("mirava://auth/xyz")}, TestProcess::hostEnvironment());
        QVERIFY(second.waitForExit());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(first.waitForLog(QStringLiteral("callFromURL:mirava://auth/xyz\n")), qPrintable(first.log()));
    }
};

QTEST_GUILESS_MAIN(TestInstanceChannel)
#include "tst_instancechannel.moc"
