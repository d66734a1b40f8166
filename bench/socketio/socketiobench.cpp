// socket.io benchmark: echo round trips through our client and through the official JS
// client against the same socket.io server in the same run, and the rate at which events
// reach a QML handler through the SocketIO module, in rounds that alternate which side
// goes first. Prints medians with their spread, and ratios of the medians.
//   bench_socketio [--events N] [--window W] [--samples S] [--rounds R]
#include "sioclient.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSemaphore>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// rate is in events per second and the percentiles are in microseconds. latency() fills only the
// percentiles, so the rate of its result stays 0.
struct Figures {
    double rate = 0;
    double p50 = 0;
    double p99 = 0;
};

QString sourceDir()
{
    return QStringLiteral(MIRAVA_SOURCE_DIR);
}

// Our client: a window of outstanding echoes for the rate, one at a time for latency.
class OurClient
{
public:
    explicit OurClient(const QString &url)
    {
        m_payload = SioMessage::object({{"a", SioMessage::integer(1)}, {"b", SioMessage::string("text")}});
        m_client.on("/b", "echo", [this](const QString &, const QString &, const std::vector<SioMessage::Ptr> &) {
            onEcho();
        });
        m_client.connect(url);
    }

    // Keeps up to window echoes in flight: the first ones are sent here, then onEcho() answers
    // each echo with one more send until n are out. With n 5 and window 2, two go out here, echoes
    // 1 to 3 send the other three, echo 4 sends nothing and echo 5 releases m_done. Both arguments
    // must be at least 1, as only an echo can end the wait.
    double throughput(int n, int window)
    {
        m_mode = Rate;
        m_target = n;
        m_received = 0;
        // The handler raises m_sent as echoes come back, so the first window is counted here.
        const int first = std::min(window, n);
        m_sent = first;
        const auto start = Clock::now();
        for (int i = 0; i < first; ++i)
            send();
        m_done.acquire();
        return n / std::chrono::duration<double>(Clock::now() - start).count();
    }

    // The caller sends only the first echo; onEcho() times it, sends the next and releases m_done
    // after the last. m_t0 and m_times are plain members, so this thread leaves them alone between
    // send() and acquire(), while the client's thread uses them.
    Figures latency(int samples)
    {
        m_mode = Latency;
        m_target = samples;
        m_times.clear();
        m_times.reserve(size_t(samples));
        m_t0 = Clock::now();
        send();
        m_done.acquire();
        std::sort(m_times.begin(), m_times.end());
        Figures f;
        f.p50 = m_times[m_times.size() / 2];
        // With 10000 sorted samples p50 is taken at index 5000 and p99 at index 9900, with no
        // interpolation between neighbours.
        f.p99 = m_times[std::min(m_times.size() - 1, m_times.size() * 99 / 100)];
        return f;
    }

    // One emit asks for n events, and they are counted by the same echo handler, which sends
    // nothing back in this mode. The time includes the request's own way to the server.
    double blast(int n)
    {
        m_mode = Blast;
        m_target = n;
        m_received = 0;
        const auto start = Clock::now();
        m_client.emit("/b", "blast", {SioMessage::integer(n)});
        m_done.acquire();
        return n / std::chrono::duration<double>(Clock::now() - start).count();
    }

private:
    enum Mode { Rate, Latency, Blast };

    void send() { m_client.emit("/b", "echo", {m_payload}); }

    // On the client's thread.
    void onEcho()
    {
        // Rate and Latency send exactly as many echoes as they wait for, so none of theirs is
        // still on its way when the next run changes the mode and resets the counters.
        switch (m_mode) {
        case Rate:
            if (++m_received == m_target)
                m_done.release();
            else if (m_sent < m_target) {
                ++m_sent;
                send();
            }
            break;
        case Latency:
            // The clock is read before the sample is stored and restarted just before the next
            // send, so the bookkeeping between two round trips is left out.
            m_times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - m_t0).count());
            if (int(m_times.size()) == m_target) {
                m_done.release();
            } else {
                m_t0 = Clock::now();
                send();
            }
            break;
        case Blast:
            if (++m_received == m_target)
                m_done.release();
            break;
        }
    }

    SioClient m_client;
    SioMessage::Ptr m_payload;
    // These four are set by the thread that starts a run and used by onEcho() on the client's
    // thread, hence the atomics.
    std::atomic<int> m_mode{Rate};
    std::atomic<int> m_target{0};
    std::atomic<int> m_received{0};
    std::atomic<int> m_sent{0};
    Clock::time_point m_t0;
    std::vector<double> m_times;
    // Released once per run by the last event and acquired once by the caller, so it is back at
    // zero when the next run starts.
    QSemaphore m_done;
};

// Runs the script to its end and reads one JSON object from its standard output. A missing rate
// and output that does not parse both read as 0, so the final test on rate turns them into a
// failure too.
bool runJsClient(const QString &url, int events, int window, int samples, Figures *out)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("node"), {sourceDir() + "/bench/socketio/jsclient.js", url, QString::number(events),
                                     QString::number(window), QString::number(samples)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
    out->rate = o.value("rate").toDouble();
    out->p50 = o.value("p50").toDouble();
    out->p99 = o.value("p99").toDouble();
    return out->rate > 0;
}

// Events per second from the server's blast to a QML messageIO handler.
double qmlDelivery(QQmlEngine &engine, const QString &url, int n)
{
    QQmlComponent component(&engine);
    // target starts at -1, which count never equals, so finished() waits for a blast. The test on
    // b comes first in the condition, so only events that carry the payload are counted.
    component.setData(R"(
import QtQuick 2.15
import SocketIO 1.0
SocketIO {
    property int count: 0
    property int target: -1
    signal finished()
    onMessageIO: { if (message.data[1].b === "text" && ++count === target) finished(); }
    function start(url) { connect(url).of("/b"); on("/b", "echo", function () {}); }
    function blast(n) { count = 0; target = n; emit("/b", "blast", n); }
}
)", QUrl());
    std::unique_ptr<QObject> item(component.create());
    if (!item) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 0;
    }
    QMetaObject::invokeMethod(item.get(), "start", Q_ARG(QVariant, url));
    auto run = [&](int count) {
        QEventLoop loop;
        // finished() exists only in the QML type, so the connection has to be made by name at run
        // time.
        QObject::connect(item.get(), SIGNAL(finished()), &loop, SLOT(quit()));
        // Ends the wait if finished() never comes; with loop as its context the timer's call is
        // dropped once the loop is gone.
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(item.get(), "blast", Q_ARG(QVariant, count));
        loop.exec();
        return count / (t.nsecsElapsed() / 1e9);
    };
    run(std::min(2000, n)); // warm-up, and the join
    return run(n);
}

// Takes a copy, so sorting leaves the caller's rounds in order. An even count averages the two
// middle values, so 4, 1, 3, 2 gives 2.5, and an empty list gives 0 before any index is formed.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// "median [lowest-highest]" of the rounds.
std::string spread(const std::vector<double> &values, int decimals)
{
    // values must not be empty, since both iterators are dereferenced; main() runs at least one
    // round. The values 3, 1, 2 with no decimals give "2 [1-3]".
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.*f [%.*f-%.*f]", decimals, median(values), decimals, *low, decimals, *high);
    return text;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &msg) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    QCommandLineParser args;
    args.addOption({"events", "Events for the rate.", "n", "100000"});
    args.addOption({"window", "Echoes outstanding at once.", "w", "100"});
    args.addOption({"samples", "Round trips for the latency.", "s", "10000"});
    args.addOption({"rounds", "Rounds of each side, in turns.", "r", "5"});
    args.addHelpOption();
    args.process(app);
    const int events = args.value("events").toInt();
    const int window = args.value("window").toInt();
    const int samples = args.value("samples").toInt();
    const int rounds = std::max(1, args.value("rounds").toInt());

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("node"), {sourceDir() + "/bench/socketio/server.js"});
    if (!server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the benchmark server did not start\n");
        return 1;
    }
    const QString url = QStringLiteral("http://127.0.0.1:") + QString::fromLatin1(server.readLine().trimmed().split(' ').value(1));

    std::vector<double> jsRate, jsP50, jsP99, ourRate, ourP50, ourP99, nativeRate, qmlRate;
    // One client serves all rounds, so connecting falls into the warm-up and not into a measured
    // round.
    OurClient client(url);
    client.throughput(std::min(5000, events), window); // warm-up
    client.blast(std::min(2000, events));
    QQmlEngine engine;
    engine.addImportPath(QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath());
    for (int round = 0; round < rounds; ++round) {
        // Which side goes first alternates, so neither always meets the quieter machine.
        const bool officialFirst = round % 2 == 0;
        Figures js;
        auto official = [&] { return runJsClient(url, events, window, samples, &js); };
        auto ours = [&] {
            ourRate.push_back(client.throughput(events, window));
            const Figures l = client.latency(samples);
            ourP50.push_back(l.p50);
            ourP99.push_back(l.p99);
        };
        // Exactly one of the two tests calls official(), because && stops early when it is not
        // that test's turn. js is therefore filled by the time it is stored below.
        if (officialFirst && !official()) {
            std::fprintf(stderr, "the official client's run failed\n");
            return 1;
        }
        ours();
        if (!officialFirst && !official()) {
            std::fprintf(stderr, "the official client's run failed\n");
            return 1;
        }
        jsRate.push_back(js.rate);
        jsP50.push_back(js.p50);
        jsP99.push_back(js.p99);
        if (officialFirst) {
            nativeRate.push_back(client.blast(events));
            qmlRate.push_back(qmlDelivery(engine, url, events));
        } else {
            qmlRate.push_back(qmlDelivery(engine, url, events));
            nativeRate.push_back(client.blast(events));
        }
        std::fprintf(stderr, "round %d: official %.0f/s, ours %.0f/s, native %.0f/s, QML %.0f/s\n", round + 1,
                     js.rate, ourRate.back(), nativeRate.back(), qmlRate.back());
    }

    std::printf("socket.io echo of {\"a\":1,\"b\":\"text\"}, one server on loopback, %d events, window %d, %d latency samples,\n"
                "%d rounds (median [lowest-highest])\n", events, window, samples, rounds);
    std::printf("%-28s %26s %26s %26s\n", "", "round trips/s", "p50 us", "p99 us");
    std::printf("%-28s %26s %26s %26s\n", "official JS client", spread(jsRate, 0).c_str(), spread(jsP50, 1).c_str(),
                spread(jsP99, 1).c_str());
    std::printf("%-28s %26s %26s %26s\n", "our client", spread(ourRate, 0).c_str(), spread(ourP50, 1).c_str(),
                spread(ourP99, 1).c_str());
    // Above 1 is in our favour for the rate, below 1 for the two latencies.
    std::printf("%-28s %26.2f %26.2f %26.2f\n", "ratio ours / official", median(ourRate) / median(jsRate),
                median(ourP50) / median(jsP50), median(ourP99) / median(jsP99));
    std::printf("\nserver-sent events delivered, %d events\n", events);
    std::printf("%-28s %26s events/s\n", "native handler (client)", spread(nativeRate, 0).c_str());
    std::printf("%-28s %26s events/s\n", "QML messageIO (SocketIO)", spread(qmlRate, 0).c_str());
    std::printf("%-28s %26.2f\n", "ratio QML / native", median(nativeRate) > 0 ? median(qmlRate) / median(nativeRate) : 0.0);
    server.closeWriteChannel();
    server.waitForFinished(5000);
    return 0;
}
