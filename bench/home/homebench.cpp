// The home grid against a bare Qt Quick GridView that fetches the same search path and
// draws the same tile pictures. Each side runs in a process of its own, in turns:
//   (a) ms from the arrival of the first results answer to the first frame that shows a
//       full page of tiles with their pictures;
//   (b) resident memory after scrolling through 1 000 results, minus before the first page.
// Usage: bench_home <rounds> <server url>          (the driver: prints medians and ratios)
//        bench_home --side mirava|bare <server url> (one run: prints its two figures)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

// What both sides' QML reads: a clock, the resident memory, and the way out.
class Meter : public QObject
{
    Q_OBJECT
public:
    explicit Meter(QObject *parent) : QObject(parent) { m_clock.start(); }
    Q_INVOKABLE double now() const { return m_clock.nsecsElapsed() / 1e6; }
    Q_INVOKABLE double rssKb() const
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble();
        }
        return -1;
    }
    Q_INVOKABLE void report(double firstPageMs, double rssDeltaKb)
    {
        std::printf("first_page_ms=%.1f rss_delta_kb=%.0f\n", firstPageMs, rssDeltaKb);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }
    Q_INVOKABLE void fail(const QString &why)
    {
        std::fprintf(stderr, "bench failed: %s\n", qPrintable(why));
        QCoreApplication::exit(1);
    }

private:
    QElapsedTimer m_clock;
};

namespace {
int runSide(int argc, char *argv[], const QString &side, const QString &url)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")));
    engine.rootContext()->setContextProperty(QStringLiteral("meter"), new Meter(&engine));
    engine.rootContext()->setContextProperty(QStringLiteral("serverUrl"), url);
    engine.load(side == QLatin1String("bare") ? QUrl(QStringLiteral("qrc:/bench/BareHome.qml"))
                                              : QUrl(QStringLiteral("qrc:/bench/MiravaHome.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

struct Figures { double firstPageMs = -1, rssDeltaKb = -1; };

Figures runOnce(const QString &self, const QString &side, const QString &url)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(self, {QStringLiteral("--side"), side, url});
    Figures figures;
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return figures;
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const QString &word : out.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("first_page_ms=")))
            figures.firstPageMs = word.mid(14).toDouble();
        else if (word.startsWith(QLatin1String("rss_delta_kb=")))
            figures.rssDeltaKb = word.mid(13).toDouble();
    }
    if (figures.firstPageMs < 0)
        std::fprintf(stderr, "%s run failed:\n%s\n", qPrintable(side), process.readAllStandardError().right(2000).constData());
    return figures;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
}

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "--side")
        return runSide(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 3) {
        out << "usage: bench_home <rounds> <server url>\n";
        return 2;
    }
    const int rounds = QString::fromLocal8Bit(argv[1]).toInt();
    const QString url = QString::fromLocal8Bit(argv[2]);
    const QString self = QCoreApplication::applicationFilePath();

    // One warm-up each: files in the page cache, the server's statements prepared.
    runOnce(self, QStringLiteral("bare"), url);
    runOnce(self, QStringLiteral("mirava"), url);
    QVector<double> bareMs, miravaMs, bareKb, miravaKb;
    for (int i = 0; i < rounds; ++i) {
        const Figures b = runOnce(self, QStringLiteral("bare"), url);
        const Figures m = runOnce(self, QStringLiteral("mirava"), url);
        if (b.firstPageMs < 0 || m.firstPageMs < 0) {
            out << "a run failed\n";
            return 1;
        }
        bareMs << b.firstPageMs; miravaMs << m.firstPageMs;
        bareKb << b.rssDeltaKb; miravaKb << m.rssDeltaKb;
        out << "round " << i + 1 << ": bare " << b.firstPageMs << " ms, " << b.rssDeltaKb << " kB; Mirava "
            << m.firstPageMs << " ms, " << m.rssDeltaKb << " kB\n";
        out.flush();
    }
    const double bms = median(bareMs), mms = median(miravaMs), bkb = median(bareKb), mkb = median(miravaKb);
    out << "rounds: " << rounds << "\n"
        << "(a) first results answer to first full page with pictures, median ms: bare grid " << bms
        << ", Mirava home " << mms << ", ratio " << QString::number(mms / bms, 'f', 2) << "\n"
        << "(b) resident memory after 1 000 results minus before the first page, median kB: bare grid " << bkb
        << ", Mirava home " << mkb << ", ratio " << QString::number(mkb / bkb, 'f', 2) << "\n";
    return 0;
}

#include "homebench.moc"
