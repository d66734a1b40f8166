// Start-up time to the first rendered frame of the root window: Mirava against an
// empty Qt Quick window, started in turns, same machine, same moment. Prints medians
// and their ratio. Usage: startupbench <rounds> <baseline program> <program> [args...]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

#include <algorithm>

namespace {
// The scene graph's render-loop timing log names the first frame of any window.
const QByteArray firstFrame = "Frame rendered";

qint64 timeToFirstFrame(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.scenegraph.time.renderloop.debug=true"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    qint64 elapsed = -1;
    while (clock.elapsed() < 30000) {
        if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning)
            break;
        output += process.readAll();
        if (output.contains(firstFrame)) {
            elapsed = clock.elapsed();
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return elapsed;
}

double median(QVector<qint64> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments();
    QTextStream out(stdout);
    if (arguments.size() < 4) {
        out << "usage: startupbench <rounds> <baseline program> <program> [args...]\n";
        return 2;
    }
    const int rounds = arguments.at(1).toInt();
    const QString baseline = arguments.at(2);
    const QString program = arguments.at(3);
    const QStringList programArguments = arguments.mid(4);

    // One warm-up each, so both find the files in the page cache.
    timeToFirstFrame(baseline, {});
    timeToFirstFrame(program, programArguments);

    QVector<qint64> baseTimes, programTimes;
    for (int i = 0; i < rounds; ++i) {
        const qint64 b = timeToFirstFrame(baseline, {});
        const qint64 p = timeToFirstFrame(program, programArguments);
        if (b < 0 || p < 0) {
            out << "no first frame seen (baseline " << b << " ms, program " << p << " ms)\n";
            return 1;
        }
        baseTimes << b;
        programTimes << p;
    }
    const double b = median(baseTimes), p = median(programTimes);
    out << "rounds: " << rounds << "\n"
        << "empty Qt Quick window, median ms to first frame: " << b << "\n"
        << "Mirava root window, median ms to first frame:     " << p << "\n"
        << "ratio (Mirava / empty window): " << QString::number(p / b, 'f', 2) << "\n";
    return 0;
}
