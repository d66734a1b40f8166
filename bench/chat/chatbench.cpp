// One chat-benchmark measurement per run (see chatbench.qml), printed as JSON:
//   bench_chat chat|handler|list N [body length]
// It starts the message source (server.js) on loopback itself.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlDebuggingEnabler>
#include <QTimer>

#include <cstdio>
#include <malloc.h>
#include <ctime>
#include <unistd.h>

class Probe : public QObject
{
    Q_OBJECT
public:
    Probe() { m_clock.start(); }
    Q_INVOKABLE double now() const { return m_clock.nsecsElapsed() / 1e6; }
    // CPU time of the interface thread (ms): the work itself, which other programs on a
    // shared machine do not stretch the way they stretch the wall clock.
    Q_INVOKABLE double threadCpuMs() const
    {
        timespec t {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    // Resident memory once the allocator has handed its free pages back: what stays
    // is what the program holds, not what a burst left free inside the heap (without the
    // trim the same run read anywhere between 46 and 290 MB).
    Q_INVOKABLE double residentKb() const
    {
        malloc_trim(0);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toDouble() * sysconf(_SC_PAGESIZE) / 1024 : -1;
    }
    Q_INVOKABLE void done(const QString &json)
    {
        std::printf("%s\n", qPrintable(json));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
    }

private:
    QElapsedTimer m_clock;
};

int main(int argc, char **argv)
{
    // Lets qmlprofiler attach (it passes -qmljsdebugger); nothing listens otherwise.
    QQmlDebuggingEnabler debugging;
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("chat");
    const int count = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 10000;
    const int bodyLength = argc > 3 ? QString::fromLatin1(argv[3]).toInt() : 0;

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("node"), {QStringLiteral(MIRAVA_SOURCE_DIR "/bench/chat/server.js")});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the message source did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(server.readLine().trimmed().split(' ').value(1));

    Probe probe;
    QQmlApplicationEngine engine;
    engine.addImportPath(QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath());
    engine.rootContext()->setContextProperty("probe", &probe);
    engine.rootContext()->setContextProperty("mode", mode);
    engine.rootContext()->setContextProperty("count", count);
    engine.rootContext()->setContextProperty("bodyLength", bodyLength);
    engine.rootContext()->setContextProperty("url", url);
    engine.load(QUrl::fromLocalFile(QStringLiteral(CHAT_BENCH_QML)));
    if (engine.rootObjects().isEmpty())
        return 1;
    QTimer::singleShot(300000, &app, [] { std::fprintf(stderr, "timed out\n"); qApp->exit(2); });
    const int rc = app.exec();
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return rc;
}

#include "chatbench.moc"
