// Live video over an impaired path: the sender reaches the TURN server (Debian's coturn)
// through a user-space relay that drops, delays and rate-limits datagrams, with the
// relay-only policy, so every media packet and every feedback packet of the sender passes
// it. 320x240 at 30 fps (test pattern) with a `bandwidth` of 2000 kbit/s, as the server
// may send them. Reports, against the same path without impairment in the same run
// (rounds alternated): frames shown per second at the viewer and the longest freeze at 1,
// 5 and 10 % loss with 50 ms delay each way; the same with Debian's Chromium as the viewer
// (chromiumviewer.*: pictures it presents, and the NACKs and PLIs it sends); and what the
// sender puts on the path and the queue it builds at a 1 Mbit/s limit, and after the limit
// lifts.
// Run through bench/network/run.sh (a network of its own); not a test.
#include "chromiumviewer.h"
#include "connectionpair.h"
#include "turnserver.h"
#include "udpimpairment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Condition
{
    const char *name;
    UdpImpairment::Settings settings;
};

struct Result
{
    double fps = 0;
    double longestFreezeMs = 0;
};

void require(bool ok, const char *what)
{
    if (ok)
        return;
    std::fprintf(stderr, "bench_network: %s\n", what);
    std::exit(1);
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString spread(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return QStringLiteral("%1..%2").arg(values.first(), 0, 'f', 1).arg(values.last(), 0, 'f', 1);
}

// One call on the path as `impairment` is set: frames shown and the longest gap between
// two of them over `seconds`, after the first picture and a settling second.
Result runCall(UdpImpairment &impairment, const Condition &condition, const QString &senderIce,
               const QString &viewerIce, int seconds)
{
    impairment.setSettings(condition.settings);
    ConnectionPair pair(senderIce, viewerIce);
    RTCMediaStream *local = pair.capture(30, false, 2000);
    require(local, "the capture did not start");
    const bool shown = pair.sendUntilShown(local, 1, 60000); // a lossy path may need its handshake again
    if (!shown)
        std::fprintf(stderr, "bench_network: %s: no picture (%s)\n", condition.name, qPrintable(pair.errors.join(' ')));
    require(shown, "the viewer got no picture");
    RTCMediaStream *viewed = pair.received.first();
    QTest::qWait(1000);

    QElapsedTimer clock;
    clock.start();
    const int first = ConnectionPair::frames(viewed);
    int last = first;
    qint64 lastChange = 0, longest = 0;
    QTimer sample;
    sample.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const int now = ConnectionPair::frames(viewed);
        const qint64 at = clock.elapsed();
        if (now != last) {
            longest = std::max(longest, at - lastChange);
            lastChange = at;
            last = now;
        }
    });
    sample.start(2);
    QTest::qWait(seconds * 1000);
    sample.stop();
    longest = std::max(longest, clock.elapsed() - lastChange);
    local->stop();
    return Result { (last - first) * 1000.0 / clock.elapsed(), double(longest) };
}

// The capture of a call whose viewer is not one of ours: the sender alone.
RTCMediaStream *captureOn(RTCPeerConnection *sender)
{
    RTCMediaStream *stream = nullptr;
    QObject::connect(sender, &RTCPeerConnection::addStream, sender, [&stream](RTCMediaStream *s) { if (!stream) stream = s; });
    sender->getUserMedia(QStringLiteral("{\"audio\":false,\"video\":{\"deviceId\":\"test\",\"mandatory\":"
                                        "{\"maxWidth\":320,\"maxHeight\":240,\"maxFrameRate\":30},"
                                        "\"optional\":[{\"bandwidth\":2000}]}}"));
    const bool started = QTest::qWaitFor([&stream] { return stream != nullptr; }, 5000);
    QObject::disconnect(sender, &RTCPeerConnection::addStream, sender, nullptr);
    if (!started)
        return nullptr;
    return stream;
}

// The same call with Debian's Chromium as the viewer, on the same path.
ChromiumViewer::Result runBrowserCall(UdpImpairment &impairment, ChromiumViewer &viewer, const Condition &condition,
                                      const QString &senderIce, const QJsonObject &viewerConfiguration, int seconds)
{
    impairment.setSettings(condition.settings);
    RTCPeerConnection sender(senderIce);
    QStringList errors;
    QObject::connect(&sender, &RTCPeerConnection::error, &sender, [&errors](const QString &e) { errors << e; });
    RTCMediaStream *local = captureOn(&sender);
    require(local, "the capture did not start");
    sender.addMediaStream(local);
    ChromiumViewer::Result result;
    const bool ok = viewer.call(&sender, viewerConfiguration, seconds, &result);
    if (!ok)
        std::fprintf(stderr, "bench_network: %s: Chromium: %s (%s)\n", condition.name, qPrintable(viewer.failure),
                     qPrintable(errors.join(' ')));
    require(ok, "the browser viewer failed");
    local->stop();
    sender.close();
    return result;
}

struct RateResult
{
    double freeKbps = 0, limitedKbps = 0, liftedKbps = 0;
    double queueP50Ms = 0, queueP95Ms = 0;
};

double percentile(QVector<int> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, int(values.size() * p)));
}

// One call that meets a 1 Mbit/s limit after `phaseSeconds` on a free path and has it
// lifted after as long again: what the sender puts on the path in each phase (its last
// 5 s), the queue it builds under the limit once settled, and its rate 10 s after the
// limit lifts.
RateResult runNarrowing(UdpImpairment &impairment, const QString &senderIce, const QString &viewerIce, int phaseSeconds)
{
    impairment.setSettings({});
    ConnectionPair pair(senderIce, viewerIce);
    RTCMediaStream *local = pair.capture(30, false, 2000);
    require(local && pair.sendUntilShown(local, 1, 60000), "the viewer got no picture (rate run)");
    const auto rateOverLast = [&](int seconds) {
        QTest::qWait((phaseSeconds - seconds) * 1000);
        impairment.takeUpstreamBytes();
        impairment.takeQueueDelays();
        QTest::qWait(seconds * 1000);
        return impairment.takeUpstreamBytes() * 8.0 / seconds / 1000.0;
    };
    RateResult result;
    result.freeKbps = rateOverLast(5);
    impairment.setSettings({ 0, 0, 1000, 250 });
    result.limitedKbps = rateOverLast(5);
    const QVector<int> queued = impairment.takeQueueDelays();
    result.queueP50Ms = percentile(queued, 0.5);
    result.queueP95Ms = percentile(queued, 0.95);
    impairment.setSettings({});
    QTest::qWait(9000);
    impairment.takeUpstreamBytes();
    QTest::qWait(1000);
    result.liftedKbps = impairment.takeUpstreamBytes() * 8.0 / 1000.0;
    local->stop();
    return result;
}

// The unimpaired, the 5 % and the 10 % path with Debian's Chromium as the viewer, rounds
// alternated; skipped with a line saying why when it is not installed.
void reportBrowserViewer(UdpImpairment &impairment, const Condition *conditions, const QString &senderIce,
                         const QString &viewerIce, int rounds, int seconds)
{
    ChromiumViewer viewer;
    if (!viewer.start(QStringLiteral(NETWORK_BENCH_PAGE))) {
        std::printf("Chromium as the viewer: skipped (%s)\n", qPrintable(viewer.failure));
        return;
    }
    const QJsonObject configuration = QJsonDocument::fromJson(viewerIce.toUtf8()).object();
    const int chosen[] = { 0, 2, 3 };
    QVector<QVector<double>> fps(4), freezes(4), nacks(4), plis(4), resent(4);
    QString counted;
    for (int round = 0; round < rounds; ++round)
        for (int i : chosen) {
            const ChromiumViewer::Result r = runBrowserCall(impairment, viewer, conditions[i], senderIce, configuration, seconds);
            fps[i].append(r.fps);
            freezes[i].append(r.longestFreezeMs);
            nacks[i].append(r.stats.value(QLatin1String("nackCount")).toDouble());
            plis[i].append(r.stats.value(QLatin1String("pliCount")).toDouble());
            resent[i].append(r.stats.value(QLatin1String("retransmittedPacketsReceived")).toDouble());
            counted = r.stats.value(QLatin1String("counted")).toString();
            if (qEnvironmentVariableIsSet("MIRAVA_BENCH_VERBOSE")) // the browser's whole report
                std::fprintf(stderr, "%s: %s\n", conditions[i].name, QJsonDocument(r.stats).toJson(QJsonDocument::Compact).constData());
        }
    std::printf("the same with Debian's Chromium as the viewer (pictures %s; median of %d, min..max; "
                "NACKs, PLIs and packets resent as the browser counts them)\n", qPrintable(counted), rounds);
    std::printf("  %-18s %14s %18s %22s %8s %6s %8s\n", "path", "frames/s", "ratio to none", "longest freeze (ms)",
                "NACKs", "PLIs", "resent");
    // A count the browser does not report (none yet) shows as "-".
    const auto count = [](const QVector<double> &values) {
        const double value = median(values);
        return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', 0);
    };
    for (int i : chosen)
        std::printf("  %-18s %6.1f (%s) %12.2f %12.0f (%s) %8s %6s %8s\n", conditions[i].name, median(fps[i]),
                    qPrintable(spread(fps[i])), median(fps[i]) / median(fps[0]), median(freezes[i]),
                    qPrintable(spread(freezes[i])), qPrintable(count(nacks[i])), qPrintable(count(plis[i])),
                    qPrintable(count(resent[i])));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_PLUGIN_PATH"))
        QCoreApplication::addLibraryPath(QStringLiteral(MIRAVA_BIN_DIR));
    qputenv("MIRAVA_CAPTURE_SOURCE", "test");
    const QString address = qEnvironmentVariable("MIRAVA_TEST_ADDRESS");
    require(!address.isEmpty(), "needs the test network: run bench/network/run.sh");
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int seconds = qEnvironmentVariableIntValue("MIRAVA_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("MIRAVA_BENCH_SECONDS") : 10;

    TurnServer turn;
    require(turn.start(address), qPrintable(turn.failure));
    UdpImpairment impairment { QHostAddress(address), QHostAddress(address), turn.port };
    // Only the sender's leg is impaired: each media packet meets the loss once, and the
    // viewer's feedback meets it on its way back.
    const QString senderIce = QStringLiteral("{\"iceTransportPolicy\":\"relay\",\"iceServers\":[%1]}")
                                  .arg(turn.entry(address, impairment.port()));
    const QString viewerIce = QStringLiteral("{\"iceTransportPolicy\":\"relay\",\"iceServers\":[%1]}").arg(turn.entry(address));

    const Condition conditions[] = {
        { "no impairment", {} },
        { "1 % loss, 50 ms", { 0.01, 50, 0, 250 } },
        { "5 % loss, 50 ms", { 0.05, 50, 0, 250 } },
        { "10 % loss, 50 ms", { 0.10, 50, 0, 250 } },
    };
    const int count = int(sizeof(conditions) / sizeof(conditions[0]));
    QVector<QVector<double>> fps(count), freezes(count);
    // Which parts run (MIRAVA_BENCH_PARTS, comma-separated): all by default.
    const QByteArrayList parts = qgetenv("MIRAVA_BENCH_PARTS").split(',');
    const auto wanted = [&parts](const char *part) { return parts == QByteArrayList { QByteArray() } || parts.contains(part); };
    { runCall(impairment, conditions[0], senderIce, viewerIce, 1); } // DTLS certificate, once per process
    for (int round = 0; round < (wanted("loss") ? rounds : 0); ++round)
        for (int i = 0; i < count; ++i) {
            const Result result = runCall(impairment, conditions[i], senderIce, viewerIce, seconds);
            fps[i].append(result.fps);
            freezes[i].append(result.longestFreezeMs);
        }
    if (wanted("loss"))
        std::printf("320x240 at 30 fps, 2000 kbit/s, relay only, the sender's leg impaired "
                    "(median of %d calls of %d s, min..max)\n  %-18s %14s %18s %22s\n", rounds, seconds,
                    "path", "frames/s", "ratio to none", "longest freeze (ms)");
    for (int i = 0; i < (wanted("loss") ? count : 0); ++i)
        std::printf("  %-18s %6.1f (%s) %12.2f %12.0f (%s)\n", conditions[i].name, median(fps[i]),
                    qPrintable(spread(fps[i])), median(fps[i]) / median(fps[0]), median(freezes[i]),
                    qPrintable(spread(freezes[i])));
    if (wanted("browser"))
        reportBrowserViewer(impairment, conditions, senderIce, viewerIce, rounds, seconds);
    if (!wanted("rate"))
        return 0;

    QVector<double> free, limited, lifted, q50, q95;
    for (int round = 0; round < rounds; ++round) {
        const RateResult r = runNarrowing(impairment, senderIce, viewerIce, 20);
        free.append(r.freeKbps);
        limited.append(r.limitedKbps);
        lifted.append(r.liftedKbps);
        q50.append(r.queueP50Ms);
        q95.append(r.queueP95Ms);
    }
    std::printf("a 1 Mbit/s limit for 20 s on the sender's leg, then lifted (median of %d, min..max)\n", rounds);
    std::printf("  sent on the free path        %7.0f kbit/s (%s)\n", median(free), qPrintable(spread(free)));
    std::printf("  sent under the limit         %7.0f kbit/s (%s), last 5 s\n", median(limited), qPrintable(spread(limited)));
    std::printf("  queue at the limit, p50/p95  %7.0f / %.0f ms (%s / %s)\n", median(q50), median(q95),
                qPrintable(spread(q50)), qPrintable(spread(q95)));
    std::printf("  sent 10 s after the lift     %7.0f kbit/s (%s), %.2f of the free path\n", median(lifted),
                qPrintable(spread(lifted)), median(lifted) / median(free));
    std::printf("  relay: %lld forwarded, %lld lost on purpose, %lld over the limit\n",
                qint64(impairment.forwarded), qint64(impairment.dropped), qint64(impairment.overflowed));
    return 0;
}
