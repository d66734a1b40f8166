// The home grid against a bare Qt Quick GridView that fetches the same search path and
// draws the same tile pictures. Each side runs in a process of its own, in turns:
//   (a) ms from the first results request to the first frame that shows a full page of
//       tiles with their pictures (the server's search time counts, as the user waits);
//   (b) resident memory after scrolling through each of the given result counts (1 000,
//       3 000, 10 000 by default), minus before the first page; past the first count, the
//       memory each further result adds.
// Usage: bench_home <rounds> <server url> [counts]           (the driver: medians, spread, ratios)
//        bench_home --side mirava|bare <server url> <counts> (one run: prints its figures)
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
    Q_PROPERTY(QString counts MEMBER m_counts CONSTANT)
public:
    Meter(const QString &counts, QObject *parent) : QObject(parent), m_counts(counts) { m_clock.start(); }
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
    // The memory figures as "kB,kB,...", one per count.
    Q_INVOKABLE void report(double firstPageMs, const QString &rssDeltaKb)
    {
        std::printf("first_page_ms=%.1f rss_delta_kb=%s\n", firstPageMs, qPrintable(rssDeltaKb));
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
    QString m_counts;
};

namespace {
// A run through 10 000 results takes minutes on a slow machine.
const int runLimitMs = 30 * 60 * 1000;

int runSide(int argc, char *argv[], const QString &side, const QString &url, const QString &counts)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")));
    engine.rootContext()->setContextProperty(QStringLiteral("meter"), new Meter(counts, &engine));
    engine.rootContext()->setContextProperty(QStringLiteral("serverUrl"), url);
    engine.load(side == QLatin1String("bare") ? QUrl(QStringLiteral("qrc:/bench/BareHome.qml"))
                                              : QUrl(QStringLiteral("qrc:/bench/MiravaHome.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}

struct Figures
{
    double firstPageMs = -1;
    QVector<double> rssDeltaKb; // one per count
};

Figures runOnce(const QString &self, const QString &side, const QString &url, const QString &counts)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(self, {QStringLiteral("--side"), side, url, counts});
    Figures figures;
    if (!process.waitForFinished(runLimitMs)) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "%s run ran out of time\n", qPrintable(side));
        return figures;
    }
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    for (const QString &word : out.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("first_page_ms=")))
            figures.firstPageMs = word.mid(14).toDouble();
        else if (word.startsWith(QLatin1String("rss_delta_kb="))) {
            for (const QString &kb : word.mid(13).split(QLatin1Char(',')))
                figures.rssDeltaKb << kb.toDouble();
        }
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

// "median [lowest–highest]" of the rounds.
QString spread(const QVector<double> &values, int decimals = 0)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 [%2-%3]").arg(median(values), 0, 'f', decimals).arg(*low, 0, 'f', decimals).arg(*high, 0, 'f', decimals);
}

QString ratio(const QVector<double> &mirava, const QVector<double> &bare)
{
    return QString::number(median(mirava) / median(bare), 'f', 2);
}
}

int main(int argc, char *argv[])
{
    if (argc == 5 && QByteArray(argv[1]) == "--side")
        return runSide(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]));

    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 3 && argc != 4) {
        out << "usage: bench_home <rounds> <server url> [counts, default 1000,3000,10000]\n";
        return 2;
    }
    const int rounds = QString::fromLocal8Bit(argv[1]).toInt();
    const QString url = QString::fromLocal8Bit(argv[2]);
    const QString countsText = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("1000,3000,10000");
    QVector<int> counts;
    for (const QString &count : countsText.split(QLatin1Char(',')))
        counts << count.toInt();
    if (rounds < 1 || counts.contains(0) || !std::is_sorted(counts.begin(), counts.end())) {
        out << "rounds must be at least 1 and counts rising numbers\n";
        return 2;
    }
    const QString self = QCoreApplication::applicationFilePath();

    // One short warm-up each: files in the page cache, the server's statements prepared.
    const QString warmUp = QString::number(counts.first());
    runOnce(self, QStringLiteral("bare"), url, warmUp);
    runOnce(self, QStringLiteral("mirava"), url, warmUp);
    QVector<double> bareMs, miravaMs;
    QVector<QVector<double>> bareKb(counts.size()), miravaKb(counts.size());
    for (int i = 0; i < rounds; ++i) {
        // Which side goes first alternates, so neither always meets the quieter machine.
        const bool bareFirst = i % 2 == 0;
        const Figures first = runOnce(self, bareFirst ? QStringLiteral("bare") : QStringLiteral("mirava"), url, countsText);
        const Figures second = runOnce(self, bareFirst ? QStringLiteral("mirava") : QStringLiteral("bare"), url, countsText);
        const Figures &b = bareFirst ? first : second;
        const Figures &m = bareFirst ? second : first;
        if (b.firstPageMs < 0 || m.firstPageMs < 0 || b.rssDeltaKb.size() != counts.size()
            || m.rssDeltaKb.size() != counts.size()) {
            out << "a run failed\n";
            return 1;
        }
        bareMs << b.firstPageMs;
        miravaMs << m.firstPageMs;
        out << "round " << i + 1 << ": bare " << b.firstPageMs << " ms; Mirava " << m.firstPageMs << " ms";
        for (int c = 0; c < counts.size(); ++c) {
            bareKb[c] << b.rssDeltaKb[c];
            miravaKb[c] << m.rssDeltaKb[c];
            out << "; " << counts[c] << " results: bare " << b.rssDeltaKb[c] << " kB, Mirava " << m.rssDeltaKb[c] << " kB";
        }
        out << "\n";
        out.flush();
    }
    out << "rounds: " << rounds << " (median [lowest-highest])\n"
        << "(a) first results request to first full page with pictures, ms: bare grid " << spread(bareMs, 1)
        << ", Mirava home " << spread(miravaMs, 1) << ", ratio " << ratio(miravaMs, bareMs) << "\n";
    for (int c = 0; c < counts.size(); ++c) {
        out << "(b) resident memory after " << counts[c] << " results minus before the first page, kB: bare grid "
            << spread(bareKb[c]) << ", Mirava home " << spread(miravaKb[c]) << ", ratio "
            << ratio(miravaKb[c], bareKb[c]) << "\n";
    }
    // What each result past the first count adds, per round.
    for (int c = 1; c < counts.size(); ++c) {
        QVector<double> barePer, miravaPer;
        const double results = counts[c] - counts[0];
        for (int i = 0; i < rounds; ++i) {
            barePer << (bareKb[c][i] - bareKb[0][i]) / results;
            miravaPer << (miravaKb[c][i] - miravaKb[0][i]) / results;
        }
        out << "(b) kB per result from " << counts[0] << " to " << counts[c] << ": bare grid " << spread(barePer, 1)
            << ", Mirava home " << spread(miravaPer, 1) << "\n";
    }
    return 0;
}

#include "homebench.moc"
