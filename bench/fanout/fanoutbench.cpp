// One broadcaster, 1/3/6/10 viewers, every party a process of its own (so the viewers'
// decoding is not counted): the broadcaster's own CPU and memory through the backend
// against a bare webrtcbin broadcaster that encodes per viewer, rounds alternated, and
// each viewer's first picture (a late viewer's against the first one's).
// Run build/bench/bench_fanout (not a test); MIRAVA_BENCH_ROUNDS (3) and
// MIRAVA_BENCH_SECONDS (5) set the rounds and the CPU window, MIRAVA_BENCH_VIEWERS ("1,3,6,10")
// the viewer counts.
#include "fanoutroles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {
// Runs the event loop until `done` holds or `timeoutMs` pass; the children do the work.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Each turn runs a nested event loop for 20 ms, because the handlers that make `done` true run
    // from the event loop; a plain sleep would leave the children's output undelivered. `done` may
    // be noticed about 20 ms late, but the times in `shown` are taken inside the handlers and
    // don't suffer from that.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Lines of a child process, one callback per line.
void onLines(QProcess *process, std::function<void(const QByteArray &)> handle)
{
    // Shared with the lambda, so it outlives this call. A read can end in the middle of a line:
    // after "F\nR {" the handler gets "F", and "R {" stays here until its newline arrives.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardOutput, process, [process, buffer, handle] {
        buffer->append(process->readAllStandardOutput());
        int end;
        while ((end = buffer->indexOf('\n')) >= 0) {
            const QByteArray line = buffer->left(end);
            buffer->remove(0, end + 1);
            handle(line);
        }
    });
}

// What one run yields. -1 means not measured and is dropped by spreadOf(); `lateMs` also stays -1
// when there is only one viewer.
struct RunResult
{
    bool ok = false;
    double cpu = -1, rssMb = -1, firstMs = -1, lateMs = -1;
    int moving = 0; // viewers whose pictures moved
};

// Starts this same executable in another role; the caller owns the process. Errors go straight
// through to the driver's own error output, so standard output carries nothing but the line
// protocol.
QProcess *child(const QStringList &arguments)
{
    auto *process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("MIRAVA_CAPTURE_SOURCE", "test");
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), arguments);
    return process;
}

// Runs one broadcast from start to shutdown, with the driver relaying all signalling between the
// processes. A step that times out clears `ok`, which skips the later joins and the measurement
// but not the shutdown, so a failed run doesn't leave children behind to disturb the next one.
RunResult runOnce(const QString &kind, int viewerCount, int seconds)
{
    RunResult result;
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QProcess> broadcaster(child({ "--broadcaster", kind }));
    std::vector<std::unique_ptr<QProcess>> viewers;
    // Milliseconds on the driver's single clock, -1 until the event happens. All three vectors get
    // their full size here because the handlers write to them by index.
    std::vector<qint64> joined(viewerCount, -1), shown(viewerCount, -1);
    std::vector<QJsonObject> reports(viewerCount);
    QJsonObject measured;
    for (int i = 0; i < viewerCount; ++i) {
        viewers.emplace_back(child({ "--viewer" }));
        QProcess *bp = broadcaster.get();
        // The driver adds the viewer's number on the way to the broadcaster: "S {json}" from
        // viewer 2 goes on as "S 2 {json}". `i` and `bp` are captured by value because they end
        // with this loop turn, while the handler lives on.
        onLines(viewers.back().get(), [&, i, bp](const QByteArray &line) {
            if (line.startsWith("S "))
                bp->write("S " + QByteArray::number(i) + ' ' + line.mid(2) + '\n');
            else if (line == "F" && shown[i] < 0)
                shown[i] = clock.elapsed();
            else if (line.startsWith("R "))
                reports[i] = QJsonDocument::fromJson(line.mid(2)).object();
        });
    }
    onLines(broadcaster.get(), [&](const QByteArray &line) {
        if (line.startsWith("S ")) {
            // Cuts by position, since the JSON may hold spaces itself. In "S 2 {json}" the second
            // space is at 3, so the number is the one character from 2 and the JSON starts at 4.
            const int space = line.indexOf(' ', 2);
            const int i = line.mid(2, space - 2).toInt();
            if (i >= 0 && i < viewerCount)
                viewers[i]->write("S " + line.mid(space + 1) + '\n');
        } else if (line.startsWith("R ")) {
            // A filled object is also the signal that ends the wait for the measurement below.
            measured = QJsonDocument::fromJson(line.mid(2)).object();
        }
    });
    const auto join = [&](int i) {
        // Stamped before the join is sent, so the time covers the whole way to the picture. Viewer
        // 0 is joined straight after the processes are launched, so its figure includes their
        // startup; the late viewers have been launched long before they join.
        joined[i] = clock.elapsed();
        broadcaster->write("J " + QByteArray::number(i) + '\n');
    };
    // The first viewer, then the rest together, joining the running broadcast.
    join(0);
    bool ok = waitFor([&] { return shown[0] >= 0; }, 30000);
    for (int i = 1; ok && i < viewerCount; ++i)
        join(i);
    ok = ok && waitFor([&] { return std::all_of(shown.begin(), shown.end(), [](qint64 t) { return t >= 0; }); }, 30000);
    if (ok) {
        // The condition never holds, so this is a plain 2 s pause that still relays candidates
        // while it lasts.
        waitFor([] { return false; }, 2000); // settles
        broadcaster->write("M " + QByteArray::number(seconds) + '\n');
        // The reply comes only after the whole window, so the limit is the window plus 10 s: 15
        // 000 ms for 5 seconds.
        ok = waitFor([&] { return !measured.isEmpty(); }, seconds * 1000 + 10000);
    }
    // Viewers report their picture counts on "Q", so they are stopped first, while the broadcaster
    // still sends. A report that doesn't come in time stays empty and counts as a viewer that
    // didn't move.
    for (auto &viewer : viewers)
        viewer->write("Q\n");
    waitFor([&] { return std::all_of(reports.begin(), reports.end(), [](const QJsonObject &o) { return !o.isEmpty(); }); }, 10000);
    broadcaster->write("Q\n");
    std::vector<QProcess *> everyone { broadcaster.get() };
    for (auto &viewer : viewers)
        everyone.push_back(viewer.get());
    for (QProcess *process : everyone) {
        // End of input also ends a child's event loop, should "Q" not have done so. One that still
        // hangs after 10 s is killed, as its CPU use would spill into the next run.
        process->closeWriteChannel();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    if (!ok)
        return result;
    result.ok = true;
    result.cpu = measured.value("cpu").toDouble();
    result.rssMb = measured.value("rssMb").toDouble();
    result.firstMs = double(shown[0] - joined[0]);
    std::vector<double> late;
    for (int i = 1; i < viewerCount; ++i)
        late.push_back(double(shown[i] - joined[i]));
    std::sort(late.begin(), late.end());
    result.lateMs = late.empty() ? -1 : late.back(); // the slowest late viewer
    for (const QJsonObject &report : reports)
        if (report.value("pictures").toInt() >= 10)
            ++result.moving;
    return result;
}

struct Spread
{
    double median = -1, low = -1, high = -1;
};

// Takes a copy, as it filters and sorts. {12, -1, 10, 14} becomes 10, 12, 14: median 12, low 10,
// high 14. With an even number of values the median is the upper of the middle two, and with none
// left everything stays -1.
Spread spreadOf(std::vector<double> values)
{
    Spread s;
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return v < 0; }), values.end());
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.median = values[values.size() / 2];
    s.low = values.front();
    s.high = values.back();
    return s;
}

QByteArray show(const Spread &s, int decimals = 1)
{
    return QByteArray::number(s.median, 'f', decimals) + " [" + QByteArray::number(s.low, 'f', decimals) + "–"
        + QByteArray::number(s.high, 'f', decimals) + "]";
}

int runDriver()
{
    // An unset, unreadable, zero or negative variable gives the default.
    const int rounds = qEnvironmentVariableIntValue("MIRAVA_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("MIRAVA_BENCH_ROUNDS") : 3;
    const int seconds = qEnvironmentVariableIntValue("MIRAVA_BENCH_SECONDS") > 0 ? qEnvironmentVariableIntValue("MIRAVA_BENCH_SECONDS") : 5;
    std::vector<int> counts { 1, 3, 6, 10 };
    // MIRAVA_BENCH_VIEWERS ("1,6") runs only those counts, e.g. to profile one of them.
    const QList<QByteArray> only = qgetenv("MIRAVA_BENCH_VIEWERS").split(',');
    if (!qgetenv("MIRAVA_BENCH_VIEWERS").isEmpty()) {
        counts.clear();
        for (const QByteArray &count : only)
            if (count.toInt() > 0)
                counts.push_back(count.toInt());
    }
    std::map<QString, std::map<int, std::vector<RunResult>>> results;
    for (int round = 0; round < rounds; ++round) {
        for (int count : counts) {
            // The order swaps every round, so a slow drift of the machine's speed doesn't always
            // fall on the same side.
            const QStringList order = round % 2 ? QStringList { "bare", "ours" } : QStringList { "ours", "bare" };
            for (const QString &kind : order) {
                const RunResult r = runOnce(kind, count, seconds);
                printf("round %d, %s, %2d viewers: %s cpu %.1f %% rss %.1f MB first %.0f ms late %.0f ms moving %d/%d\n",
                       round + 1, qPrintable(kind), count, r.ok ? "" : "FAILED", r.cpu, r.rssMb, r.firstMs, r.lateMs, r.moving, count);
                fflush(stdout);
                results[kind][count].push_back(r);
            }
        }
    }
    // Collects one field over the rounds for a kind and viewer count. A failed run enters as -1,
    // which spreadOf() removes, so it narrows the sample without bending the median.
    const auto column = [&](const QString &kind, int count, double RunResult::*field) {
        std::vector<double> values;
        for (const RunResult &r : results[kind][count])
            values.push_back(r.ok ? r.*field : -1);
        return spreadOf(values);
    };
    printf("\nBroadcaster's own CPU (%% of one core) and memory, 320x240 at 30 fps, 2000 kbit/s; median [min–max] of %d rounds\n", rounds);
    printf("viewers | ours CPU        | bare CPU        | ours/bare | ours/ours@1 | ours RSS MB | bare RSS MB | first ms | late/first | moving\n");
    // The base of the ours/ours@1 column is the first count in the list, which is 1 by default.
    const double ours1 = column("ours", counts.front(), &RunResult::cpu).median;
    for (int count : counts) {
        const Spread ours = column("ours", count, &RunResult::cpu), bare = column("bare", count, &RunResult::cpu);
        const Spread first = column("ours", count, &RunResult::firstMs), late = column("ours", count, &RunResult::lateMs);
        int moving = 0, expected = 0;
        // Failed runs add to `expected` but nothing to `moving`: with 6 viewers and one of three
        // rounds failed, the column shows at most 12/18.
        for (const RunResult &r : results["ours"][count])
            moving += r.moving, expected += count;
        printf("%7d | %-15s | %-15s | %9.2f | %11.2f | %-11s | %-11s | %-8s | %10s | %d/%d\n", count, show(ours).constData(),
               show(bare).constData(), ours.median / bare.median, ours.median / ours1, show(column("ours", count, &RunResult::rssMb)).constData(),
               show(column("bare", count, &RunResult::rssMb)).constData(), show(first, 0).constData(),
               count > 1 ? QByteArray::number(late.median / first.median, 'f', 2).constData() : "-", moving, expected);
    }
    const int low = counts.front(), high = counts.back();
    // A slope needs two different counts. With medians of 20 % at 1 viewer and 38 % at 10, it is
    // 18 / 9 = 2 % per added viewer.
    if (high > low) {
        const auto slope = [&](const QString &kind) {
            return (column(kind, high, &RunResult::cpu).median - column(kind, low, &RunResult::cpu).median) / (high - low);
        };
        printf("slope (CPU per added viewer, %d -> %d): ours %.2f %%, bare %.2f %%\n", low, high, slope("ours"), slope("bare"));
    }
    return 0;
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The backend of this build tree, unless QT_PLUGIN_PATH names another.
    if (qEnvironmentVariableIsEmpty("QT_PLUGIN_PATH"))
        QCoreApplication::addLibraryPath(QStringLiteral(MIRAVA_BIN_DIR));
    // The first argument picks the role. value() gives an empty string for a missing argument, so
    // a start without arguments becomes the driver.
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--viewer"))
        return runViewer();
    if (arguments.value(1) == QLatin1String("--broadcaster"))
        return arguments.value(2) == QLatin1String("bare") ? runBareBroadcaster() : runOurBroadcaster();
    return runDriver();
}
