// One measurement per run, printed as JSON on the last line:
//   bench_room bare-pair          createOffer to first decoded frame of two webrtcbin
//   bench_room tile|output N      N received streams shown in N peer tiles (the Room's
//                                 stream view) or in N bare VideoOutputs: createOffer to
//                                 the first frame reaching the first one, the resident
//                                 memory the N views add once their pictures flow, and the
//                                 CPU of the whole process (sending and receiving) then
//   bench_room bare-fanout N      CPU of N bare webrtcbin pairs sending the same pictures
#include "barepipeline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>

static double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// How long the CPU figures are taken over, once pictures flow.
static int cpuWindowMs()
{
    const int seconds = qEnvironmentVariableIntValue("MIRAVA_BENCH_SECONDS");
    return (seconds > 0 ? seconds : 10) * 1000;
}

class Probe : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE double now() const { return m_clock.nsecsElapsed() / 1e6; }
    Q_INVOKABLE double residentKb() const
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toDouble() * sysconf(_SC_PAGESIZE) / 1024 : -1;
    }
    Q_INVOKABLE double cpuMs() const { return ::cpuMs(); }
    Q_INVOKABLE int cpuWindowMs() const { return ::cpuWindowMs(); }
    Q_INVOKABLE void done(const QString &json)
    {
        std::printf("%s\n", qPrintable(json));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, [] { qApp->exit(0); });
    }
    QElapsedTimer m_clock;
};

int main(int argc, char **argv)
{
    qputenv("MIRAVA_CAPTURE_SOURCE", "test");
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("tile");
    if (mode == QLatin1String("bare-pair")) {
        QCoreApplication app(argc, argv);
        BarePipeline pair(2, 100);
        std::printf("{\"mode\":\"bare-pair\",\"firstFrameMs\":%.1f}\n", pair.runUntilFirstFrame(20000));
        return 0;
    }
    if (mode == QLatin1String("bare-fanout")) {
        QCoreApplication app(argc, argv);
        const int count = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 3;
        std::vector<std::unique_ptr<BarePipeline>> pairs;
        for (int i = 0; i < count; ++i) {
            pairs.emplace_back(new BarePipeline(2, 100));
            if (pairs.back()->runUntilFirstFrame(20000) < 0)
                return 2;
        }
        QThread::msleep(3000);
        QElapsedTimer wall;
        wall.start();
        const double before = cpuMs();
        QThread::msleep(cpuWindowMs());
        std::printf("{\"mode\":\"bare-fanout\",\"count\":%d,\"cpuPercent\":%.2f}\n", count,
                    100.0 * (cpuMs() - before) / wall.elapsed());
        return 0;
    }
    QGuiApplication app(argc, argv);
    Probe probe;
    probe.m_clock.start();
    QQmlApplicationEngine engine;
    engine.addImportPath(QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")));
    engine.rootContext()->setContextProperty(QStringLiteral("probe"), &probe);
    engine.rootContext()->setContextProperty(QStringLiteral("benchMode"), mode);
    engine.rootContext()->setContextProperty(QStringLiteral("benchCount"), argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 4);
    engine.load(QUrl::fromLocalFile(QStringLiteral(ROOM_BENCH_QML)));
    if (engine.rootObjects().isEmpty())
        return 1;
    QTimer::singleShot(60000 + cpuWindowMs(), &app, [] { std::printf("{\"error\":\"timeout\"}\n"); qApp->exit(2); });
    return app.exec();
}

#include "roombench.moc"
