// Live media through the plugin and backend against a bare GStreamer pipeline doing the same
// work in the same run, the sides in turns: time from createOffer to the first decoded frame
// on loopback, and CPU per decoded frame of a 320x240 stream (sender and receiver together)
// at the default and a higher rate. Medians of the rounds with their spread.
// Run build/bench/bench_media (not a test); MIRAVA_BENCH_SECONDS sets the CPU window.
// With --glass-to-glass (under an X display) it times screen flips to received pictures;
// with --descriptions the interface stall of large remote descriptions.
#include "barepipeline.h"
#include "descriptionstall.h"
#include "glasstoglass.h"
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

static double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lets the event loop run idle (no polling), so CPU figures hold only the media work.
static void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

static double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n == 0 ? -1 : n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2.0;
}

// "median [lowest-highest]" of the rounds.
static QByteArray spread(const QVector<double> &values, int decimals)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1 [%2-%3]").arg(median(values), 0, 'f', decimals).arg(*low, 0, 'f', decimals)
        .arg(*high, 0, 'f', decimals).toUtf8();
}

struct CpuSample
{
    double msPerFrame = -1; // CPU ms per decoded frame
    double percent = -1;    // of one core
    int frames = 0;
};

// One sender and one receiver connection through the plugin's core class.
struct OurPair
{
    std::unique_ptr<RTCPeerConnection> offerer { new RTCPeerConnection };
    std::unique_ptr<RTCPeerConnection> answerer { new RTCPeerConnection };
    RTCMediaStream *local = nullptr;
    RTCMediaStream *remote = nullptr;

    explicit OurPair(int frameRate)
    {
        QObject::connect(offerer.get(), &RTCPeerConnection::addStream, [this](RTCMediaStream *s) { local = s; });
        QObject::connect(answerer.get(), &RTCPeerConnection::addStream, [this](RTCMediaStream *s) { remote = s; });
        QObject::connect(offerer.get(), &RTCPeerConnection::iceCandidate, answerer.get(), &RTCPeerConnection::addIceCandidate);
        QObject::connect(answerer.get(), &RTCPeerConnection::iceCandidate, offerer.get(), &RTCPeerConnection::addIceCandidate);
        RTCPeerConnection *a = answerer.get();
        QObject::connect(offerer.get(), &RTCPeerConnection::localDescription, a, [a](const QString &offer) {
            a->setRemoteDescription(offer);
            a->createAnswer();
        });
        QObject::connect(answerer.get(), &RTCPeerConnection::localDescription, offerer.get(), &RTCPeerConnection::setRemoteDescription);
        offerer->getUserMedia(QStringLiteral("{\"audio\":true,\"video\":{\"deviceId\":\"test\",\"mandatory\":"
                                             "{\"minWidth\":160,\"minHeight\":120,\"maxWidth\":320,\"maxHeight\":240,"
                                             "\"minFrameRate\":1,\"maxFrameRate\":%1},\"optional\":[{\"bandwidth\":300}]}}")
                                  .arg(frameRate));
        QTRY_VERIFY_WITH_TIMEOUT(local, 5000);
        offerer->addMediaStream(local);
    }

    double runUntilFirstFrame(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        offerer->createOffer();
        while (clock.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (remote && remote->property("frameCount").toInt() > 0)
                return clock.nsecsElapsed() / 1e6;
        }
        return -1;
    }

    ~OurPair()
    {
        offerer->close();
        answerer->close();
        if (local)
            local->stop();
    }
};

// A figure from a run that did not happen is no figure: say so and fail.
static void require(bool ok, const char *what)
{
    if (ok)
        return;
    std::fprintf(stderr, "bench_media: %s\n", what);
    std::exit(1);
}

int main(int argc, char **argv)
{
    const bool glass = argc > 1 && qstrcmp(argv[1], "--glass-to-glass") == 0;
    std::unique_ptr<QCoreApplication> app(glass ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    // The backend of this build tree, unless QT_PLUGIN_PATH names another.
    if (qEnvironmentVariableIsEmpty("QT_PLUGIN_PATH"))
        QCoreApplication::addLibraryPath(QStringLiteral(MIRAVA_BIN_DIR));
    {
        RTCPeerConnection probe;
        if (!probe.pluginInterface()) {
            std::fprintf(stderr, "bench_media: no peer-connection backend in %s\n",
                         qPrintable(RTCPeerConnection::backendDirectories().join(QLatin1Char(' '))));
            return 1;
        }
    }
    if (glass)
        return runGlassToGlass();
    if (argc > 1 && qstrcmp(argv[1], "--descriptions") == 0)
        return runDescriptionStall();
    qputenv("MIRAVA_CAPTURE_SOURCE", "test");
    const int latency = 100; // the backend's default jitter-buffer latency
    const int runs = 5;
    const int seconds = qEnvironmentVariableIntValue("MIRAVA_BENCH_SECONDS") > 0
        ? qEnvironmentVariableIntValue("MIRAVA_BENCH_SECONDS") : 6;

    // Both sides pay the one-time DTLS certificate generation once before measuring.
    { BarePipeline warm(15, latency); warm.runUntilFirstFrame(5000); }
    { OurPair warm(15); warm.runUntilFirstFrame(5000); }

    QVector<double> bare, ours;
    for (int i = 0; i < runs; ++i) {
        // Which side goes first alternates, so neither always meets the quieter machine.
        auto runBare = [&] { BarePipeline p(15, latency); bare.append(p.runUntilFirstFrame(5000)); spin(100); };
        auto runOurs = [&] { OurPair p(15); ours.append(p.runUntilFirstFrame(5000)); spin(100); };
        if (i % 2 == 0) { runBare(); runOurs(); } else { runOurs(); runBare(); }
    }
    require(*std::min_element(bare.begin(), bare.end()) > 0, "a bare pipeline decoded no frame");
    require(*std::min_element(ours.begin(), ours.end()) > 0, "a mirava connection decoded no frame");
    std::printf("time from createOffer to first decoded frame (320x240 at 15 fps, %d rounds, median [lowest-highest])\n", runs);
    std::printf("  bare pipeline %s ms\n  mirava        %s ms\n  ratio         %.2f\n",
                spread(bare, 1).constData(), spread(ours, 1).constData(), median(ours) / median(bare));

    // The CPU over a window once pictures flow, divided by the frames decoded in it: the
    // two sides need not decode as many frames in the same time.
    auto sample = [&](auto &pair, auto frames) {
        pair.runUntilFirstFrame(5000);
        const int before = frames();
        const double start = cpuSeconds();
        spin(seconds * 1000);
        CpuSample s;
        const double cpu = cpuSeconds() - start;
        s.frames = frames() - before;
        s.percent = cpu / seconds * 100.0;
        s.msPerFrame = s.frames > 0 ? cpu * 1000.0 / s.frames : -1;
        return s;
    };
    for (int rate : { 2, 15 }) {
        QVector<double> bareMs, ourMs, barePercent, ourPercent, bareFrames, ourFrames;
        for (int i = 0; i < runs; ++i) {
            auto runBare = [&] {
                BarePipeline p(rate, latency);
                const CpuSample s = sample(p, [&p] { return p.framesDecoded(); });
                bareMs << s.msPerFrame; barePercent << s.percent; bareFrames << s.frames;
                spin(200);
            };
            auto runOurs = [&] {
                OurPair p(rate);
                const CpuSample s = sample(p, [&p] { return p.remote ? p.remote->property("frameCount").toInt() : 0; });
                ourMs << s.msPerFrame; ourPercent << s.percent; ourFrames << s.frames;
                spin(200);
            };
            if (i % 2 == 0) { runBare(); runOurs(); } else { runOurs(); runBare(); }
            require(bareFrames.last() > 0 && ourFrames.last() > 0, "no frames were decoded in the CPU window");
        }
        std::printf("CPU per decoded frame of a 320x240 stream with sound at %d fps (sender + receiver, %d rounds of %d s)\n",
                    rate, runs, seconds);
        std::printf("  bare pipeline %s ms/frame  (%s %% of one core, %s frames)\n", spread(bareMs, 2).constData(),
                    spread(barePercent, 2).constData(), spread(bareFrames, 0).constData());
        std::printf("  mirava        %s ms/frame  (%s %% of one core, %s frames)\n", spread(ourMs, 2).constData(),
                    spread(ourPercent, 2).constData(), spread(ourFrames, 0).constData());
        std::printf("  ratio         %.2f\n", median(ourMs) / median(bareMs));
    }
    return 0;
}
