// Start-up cost of Mirava against an empty Qt Quick window of the same size, started in
// turns on the same machine at the same moment: time to the first rendered frame and,
// with a reference server, time to a signed-in Home and the resident memory there
// (the start-up channel off, so Home stays on top), read once the grid's first page is
// drawn with its pictures: half a second after that frame (after the empty window's
// first frame for the baseline), and again five seconds after it, once whatever the
// program does after its first screens (trimming its heap, late requests) has happened
// on both sides. Prints medians with their spread, and ratios.
// Usage: startupbench [--server <url>] [--home-line <text>] <rounds> <baseline> <program> [args...]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace {
// The scene graph's render-loop timing log names the first frame of any window.
const QByteArray firstFrame = "Frame rendered";
const int limitMs = 30000;

// When the memory is read, in ms after the awaited line.
const qint64 readAtMs[] = {500, 5000};
const int reads = 2;

struct Sample
{
    qint64 ms = -1;       // until the awaited line, -1 when it never came
    qint64 residentKb[reads] = {-1, -1}; // resident memory at each of readAtMs
    QByteArray output;
};

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Starts the program in the given home and waits for the line; the memory is read at
// readAtMs after it (only the first reading when `settled` is false).
Sample runUntil(const QString &program, const QStringList &arguments, const QString &home, const QByteArray &line,
                bool settled = false)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    Sample sample;
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    while (clock.elapsed() < limitMs) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        sample.output += process.readAll();
        if (sample.output.contains(line)) {
            sample.ms = clock.elapsed();
            break;
        }
    }
    if (sample.ms >= 0) {
        QElapsedTimer settle;
        settle.start();
        for (int i = 0; i < (settled ? reads : 1); ++i) {
            while (settle.elapsed() < readAtMs[i] && process.state() == QProcess::Running)
                process.waitForReadyRead(50);
            if (process.state() == QProcess::Running)
                sample.residentKb[i] = residentKb(process.processId());
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return sample;
}

double median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// "median [lowest-highest]" of the rounds, in the unit given by `scale`.
QString spread(QVector<qint64> values, double scale = 1, int decimals = 0)
{
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1 [%2-%3]").arg(median(values) / scale, 0, 'f', decimals)
        .arg(values.first() / scale, 0, 'f', decimals).arg(values.last() / scale, 0, 'f', decimals);
}

QString ratio(double a, double b)
{
    return QString::number(a / b, 'f', 2);
}

bool failed(QTextStream &out, const char *what, const Sample &sample, bool settled = false)
{
    if (sample.ms >= 0 && sample.residentKb[0] >= 0 && (!settled || sample.residentKb[1] >= 0))
        return false;
    out << what << " did not get there; its output ends:\n" << sample.output.right(2000) << "\n";
    return true;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Reference server to sign in to."), QStringLiteral("url"));
    const QCommandLineOption homeLine(QStringLiteral("home-line"), QStringLiteral("Log line of the shown Home."),
                                      QStringLiteral("text"), QStringLiteral("Home_Index_View.render: end"));
    parser.addOptions({server, homeLine});
    parser.addPositionalArgument(QStringLiteral("rounds"), QStringLiteral("Rounds of each measurement."));
    parser.addPositionalArgument(QStringLiteral("baseline"), QStringLiteral("The empty window program."));
    parser.addPositionalArgument(QStringLiteral("program"), QStringLiteral("Mirava, then its arguments."));
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 3 || positional.at(0).toInt() < 1) {
        out << parser.helpText();
        return 2;
    }
    const int rounds = positional.at(0).toInt();
    const QString baseline = positional.at(1);
    const QString program = positional.at(2);
    const QStringList programArguments = positional.mid(3);

    QTemporaryDir homes;
    const QString plainHome = homes.filePath(QStringLiteral("plain"));
    const QString userHome = homes.filePath(QStringLiteral("user"));
    QDir().mkpath(plainHome);
    // A user who has seen the introduction: the start signs in by itself.
    QDir().mkpath(userHome + QStringLiteral("/.config/Mirava"));
    QFile settings(userHome + QStringLiteral("/.config/Mirava/Mirava.conf"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[General]\nis_firsttime=false\n") < 0) {
        out << "cannot write " << settings.fileName() << "\n";
        return 1;
    }
    settings.close();

    QStringList signedInArguments;
    const bool home = parser.isSet(server);
    if (home) {
        const QString url = parser.value(server);
        signedInArguments = programArguments;
        signedInArguments << QStringLiteral("--url=") + url << QStringLiteral("--media_host=") + url
                          << QStringLiteral("--amplitude_url=") + url + QStringLiteral("/2/httpapi")
                          << QStringLiteral("--ga_collect_url=") + url + QStringLiteral("/mp/collect")
                          << QStringLiteral("--username=viewer") << QStringLiteral("--password=viewer")
                          << QStringLiteral("--json={\"res_id\":null}");
    }
    const QByteArray homeMarker = parser.value(homeLine).toUtf8();

    // One warm-up each, so every run finds the files in the page cache.
    runUntil(baseline, {}, plainHome, firstFrame);
    runUntil(program, programArguments, plainHome, firstFrame);
    if (home)
        runUntil(program, signedInArguments, userHome, homeMarker);

    QVector<qint64> baseTimes, baseMemory, baseSettled, programTimes, homeTimes, homeMemory, homeSettled;
    for (int i = 0; i < rounds; ++i) {
        const Sample b = runUntil(baseline, {}, plainHome, firstFrame, home);
        if (failed(out, "the empty window", b, home))
            return 1;
        const Sample p = runUntil(program, programArguments, plainHome, firstFrame);
        if (failed(out, "Mirava's first frame", p))
            return 1;
        baseTimes << b.ms;
        baseMemory << b.residentKb[0];
        programTimes << p.ms;
        if (home) {
            baseSettled << b.residentKb[1];
            const Sample h = runUntil(program, signedInArguments, userHome, homeMarker, true);
            if (failed(out, "Mirava's signed-in Home", h, true))
                return 1;
            homeTimes << h.ms;
            homeMemory << h.residentKb[0];
            homeSettled << h.residentKb[1];
        }
    }
    const double b = median(baseTimes), p = median(programTimes), bm = median(baseMemory);
    out << "rounds: " << rounds << " (median [lowest-highest])\n"
        << "empty Qt Quick window, ms to first frame:         " << spread(baseTimes) << "\n"
        << "Mirava root window, ms to first frame:            " << spread(programTimes) << "\n"
        << "first frame ratio (Mirava / empty window):       " << ratio(p, b) << "\n";
    if (home) {
        const double hm = median(homeMemory), hs = median(homeSettled), bs = median(baseSettled);
        out << "Mirava at the filled Home, ms:                    " << spread(homeTimes) << "\n"
            << "empty Qt Quick window, resident MB:               " << spread(baseMemory, 1024, 1) << "\n"
            << "Mirava at the filled Home, resident MB:           " << spread(homeMemory, 1024, 1) << "\n"
            << "resident memory ratio (Home / empty window):      " << ratio(hm, bm) << "\n"
            << "5 s later: empty window, resident MB:             " << spread(baseSettled, 1024, 1) << "\n"
            << "5 s later: Mirava at the Home, resident MB:       " << spread(homeSettled, 1024, 1) << "\n"
            << "5 s later: resident memory ratio:                 " << ratio(hs, bs) << "\n";
    }
    return 0;
}
