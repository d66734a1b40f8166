// One measurement per run, printed as JSON on the last line:
//   bench_room bare-pair          createOffer to first decoded frame of two webrtcbin
//   bench_room tile|output N      N received streams shown in N peer tiles (the Room's
//                                 stream view) or in N bare VideoOutputs: createOffer to
//                                 the first frame reaching the first one, and the resident
//                                 memory the N views add once their pictures flow.
#include "barepipeline.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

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
    QTimer::singleShot(60000, &app, [] { std::printf("{\"error\":\"timeout\"}\n"); qApp->exit(2); });
    return app.exec();
}

#include "roombench.moc"
