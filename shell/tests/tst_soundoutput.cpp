// Where sound can go, seen before the first video: a sound server that answers, else a
// playback device, else nothing, and then the players get a sink that drops the sound
// while a sink the user chose stays.
#include "soundoutput.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

// Checks how SoundOutput sorts an environment and a device folder into Server, Card or None, and
// how prepare() then treats the sink variable. Rows of find() build their own world in one
// temporary folder: sockets that answer, plain files, and variables in which "@" becomes that
// folder, so the result doesn't depend on the machine. The rows share the folder, so it is emptied
// after a row. The last test works on the real variables of this process instead.
class tst_SoundOutput : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Makes an empty file and the folders above it. A QVERIFY in a helper leaves just the helper:
    // the failure is recorded, but find() goes on.
    void touch(const QString &name)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private slots:
    void find_data()
    {
        QTest::addColumn<QStringList>("listening");  // sockets a server answers on
        QTest::addColumn<QStringList>("files");      // plain files (a socket nobody serves, devices)
        QTest::addColumn<QStringList>("variables");  // name=value, "@" is the test's folder
        QTest::addColumn<int>("kind");

        const QString runtime = QStringLiteral("XDG_RUNTIME_DIR=@/run");
        QTest::newRow("the server's socket answers") << QStringList{"run/pulse/native"} << QStringList{}
                                                     << QStringList{runtime} << int(SoundOutput::Server);
        // Nothing listens under run/pulse here, so Server can come from PULSE_RUNTIME_PATH alone.
        QTest::newRow("the runtime path names the socket") << QStringList{"pulse-own/native"} << QStringList{}
                                                           << QStringList{runtime, "PULSE_RUNTIME_PATH=@/pulse-own"}
                                                           << int(SoundOutput::Server);
        // The path exists but refuses connections: a check for the file's existence would fail
        // this row.
        QTest::newRow("a socket file nobody serves, no card") << QStringList{} << QStringList{"run/pulse/native"}
                                                              << QStringList{runtime} << int(SoundOutput::None);
        // ALSA ends the name of a playback device in "p" and of a capture device in "c"; the next
        // row has just the latter and expects None.
        QTest::newRow("no server, a playback card") << QStringList{} << QStringList{"snd/pcmC0D0p", "snd/controlC0"}
                                                    << QStringList{runtime} << int(SoundOutput::Card);
        QTest::newRow("no server, a capture device only") << QStringList{} << QStringList{"snd/pcmC0D0c"}
                                                          << QStringList{runtime} << int(SoundOutput::None);
        QTest::newRow("no runtime folder") << QStringList{} << QStringList{} << QStringList{} << int(SoundOutput::None);
        // Nothing in the row serves this address, yet Server is expected: a tcp server counts by
        // being named.
        QTest::newRow("a network server is trusted") << QStringList{} << QStringList{}
                                                     << QStringList{runtime, "PULSE_SERVER=tcp:192.0.2.1:4713"}
                                                     << int(SoundOutput::Server);
        QTest::newRow("a named local server answers") << QStringList{"elsewhere/socket"} << QStringList{}
                                                      << QStringList{"PULSE_SERVER=unix:@/elsewhere/socket"}
                                                      << int(SoundOutput::Server);
        // The usual socket does answer here. None shows that a server named in PULSE_SERVER
        // replaces the usual one, with no falling back to it.
        QTest::newRow("a named local server is gone") << QStringList{"run/pulse/native"} << QStringList{}
                                                      << QStringList{runtime, "PULSE_SERVER=unix:@/gone/socket"}
                                                      << int(SoundOutput::None);
    }

    void find()
    {
        QFETCH(QStringList, listening);
        QFETCH(QStringList, files);
        QFETCH(QStringList, variables);
        QFETCH(int, kind);
        QVERIFY(m_dir.isValid());

        // The servers must live until the comparison is done, since a destroyed QLocalServer stops
        // listening.
        std::vector<std::unique_ptr<QLocalServer>> servers;
        for (const QString &name : listening) {
            QDir().mkpath(QFileInfo(path(name)).absolutePath());
            servers.emplace_back(new QLocalServer);
            servers.back()->setSocketOptions(QLocalServer::UserAccessOption);
            QVERIFY2(servers.back()->listen(path(name)), qPrintable(servers.back()->errorString()));
        }
        for (const QString &name : files)
            touch(name);
        QProcessEnvironment environment;
        for (const QString &variable : variables) {
            // Splits at the first "=": "PULSE_SERVER=unix:@/gone/socket" gives the name
            // PULSE_SERVER and the value "unix:<folder>/gone/socket".
            const int at = variable.indexOf(QLatin1Char('='));
            environment.insert(variable.left(at), variable.mid(at + 1).replace(QLatin1Char('@'), m_dir.path()));
        }

        QCOMPARE(int(SoundOutput::find(environment, path(QStringLiteral("snd")))), kind);

        servers.clear();
        // This removes the folder itself too, so it is made again for the next row.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // This process has no sound server (its runtime folder is empty); the machine's own
    // sound card, where it has one, makes the case moot.
    void prepareSetsTheSilentSinkOnce()
    {
        // Device nodes are not regular files; without QDir::System the list would stay empty on a
        // machine with a card.
        if (!QDir(QStringLiteral("/dev/snd")).entryList({ QStringLiteral("pcmC*p") }, QDir::System | QDir::Files).isEmpty())
            QSKIP("this machine has a sound card");
        qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("empty-run")).toLocal8Bit());
        qunsetenv("PULSE_SERVER");
        qunsetenv("PULSE_RUNTIME_PATH");

        qputenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK", "alsasink");
        QCOMPARE(int(SoundOutput::prepare()), int(SoundOutput::None));
        QCOMPARE(qgetenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK"), QByteArray("alsasink"));

        qunsetenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK");
        // Has to stand before the call that logs. It also demands the message: the test fails if
        // prepare() never prints it.
        QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral("no sound output")));
        QCOMPARE(int(SoundOutput::prepare()), int(SoundOutput::None));
        QCOMPARE(qgetenv("QT_GSTREAMER_PLAYBIN_AUDIOSINK"), QByteArray(SoundOutput::silentSink()));
    }
};

QTEST_GUILESS_MAIN(tst_SoundOutput)
#include "tst_soundoutput.moc"
