/*
 * Times how long a colour change on the screen takes to show up in captured pictures. FlipWindow
 * notes when it painted a new colour, and a receiver notes when its pictures first turned to that
 * colour; measure() subtracts the two. The receiver is either BareCapture, which reads the screen
 * straight into an appsink, or ScreenPair, which sends it from one connection to another and reads
 * it through ProbeSurface. Both stamp times on the shared g_clock, which must be started before
 * any window or capture exists. runGlassToGlass() measures the two one after the other at each
 * rate and prints percentiles and a ratio.
 */
#include "glasstoglass.h"
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QAbstractVideoSurface>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QVideoSurfaceFormat>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The single time base for paint and picture stamps; stamps from different clocks could not be
// subtracted.
QElapsedTimer g_clock;

// The whole screen in one colour; `flip()` paints the other one and notes when.
class FlipWindow : public QRasterWindow
{
public:
    bool white = false;
    // -1 while a flip waits to be painted.
    std::atomic<qint64> paintedNs { -1 };

    // update() only schedules the paint, so the stamp appears once the caller lets the event loop
    // run.
    void flip()
    {
        white = !white;
        paintedNs = -1;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The painter is a temporary that ends with this statement, so the stamp below is taken
        // after the drawing is finished.
        QPainter(this).fillRect(QRect(QPoint(), size()), white ? Qt::white : Qt::black);
        paintedNs = g_clock.nsecsElapsed();
    }
};

// Reads the luma of each received picture a quarter in from the top left (the pointer,
// which the screen capture shows, rests in the middle of an idle display).
class ProbeSurface : public QAbstractVideoSurface
{
public:
    std::function<void(bool white)> onFrame;

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType) const override
    {
        // Offering only planar YUV means the mapped bytes begin with the luma plane, which
        // present() indexes directly.
        return { QVideoFrame::Format_YUV420P };
    }
    bool present(const QVideoFrame &constFrame) override
    {
        // Mapping needs a non-const frame, hence the copy.
        QVideoFrame frame(constFrame);
        if (!frame.map(QAbstractVideoBuffer::ReadOnly))
            return false;
        // Rows are stepped by bytesPerLine(), which may exceed the width. In a 320x240 picture
        // this is row 60, column 80.
        const uchar luma = frame.bits()[(frame.height() / 4) * frame.bytesPerLine() + frame.width() / 4];
        frame.unmap();
        if (onFrame)
            onFrame(luma > 128);
        return true;
    }
};

// Picks an actual sample without interpolating: of 40 values, p = 0.9 gives index 36, the 37th
// smallest. The clamp keeps p = 1 inside the list, and an empty list gives -1.
double percentile(QVector<double> values, double p)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(std::min(int(values.size() * p), values.size() - 1));
}

// Waits with the event loop running, so painting and picture delivery go on meanwhile.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Flips `flips` times; `seen()` answers whether the receiving side has shown the new
// colour yet, and when (ns on g_clock). Returns the latencies in ms.
QVector<double> measure(FlipWindow &window, int flips, int frameIntervalMs,
                        const std::function<qint64(bool white)> &seenAt)
{
    QVector<double> latencies;
    for (int i = 0; i < flips; ++i) {
        // A random phase against the capture's frame clock.
        spin(frameIntervalMs + int(QRandomGenerator::global()->bounded(frameIntervalMs + 1)));
        window.flip();
        QElapsedTimer wait;
        wait.start();
        qint64 seen = -1;
        while (wait.elapsed() < 3000 + 2 * frameIntervalMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            seen = seenAt(window.white);
            // The receiver still holds the time this colour appeared two flips ago. Only a stamp
            // at or after the paint belongs to the current flip.
            if (window.paintedNs >= 0 && seen >= window.paintedNs)
                break;
        }
        // The loop also ends on timeout, so the condition is tested again. One unseen flip
        // discards the whole series, and callers treat the empty result as failure.
        if (window.paintedNs < 0 || seen < window.paintedNs)
            return {};
        latencies.append(std::max<qint64>(0, seen - window.paintedNs) / 1e6);
    }
    return latencies;
}

// The floor: the screen captured at the same size and rate straight into an appsink.
struct BareCapture
{
    GstElement *pipeline = nullptr;
    std::atomic<qint64> seen[2] { { -1 }, { -1 } }; // when black / white was last first seen
    // -1 matches neither colour, so the first picture is stamped whichever it shows.
    std::atomic<int> last { -1 };

    explicit BareCapture(int rate)
    {
        const QByteArray description = QStringLiteral(
            "ximagesrc use-damage=false show-pointer=true ! video/x-raw,framerate=%1/1 ! videoscale ! videoconvert "
            "! video/x-raw,format=I420,width=320,height=240,pixel-aspect-ratio=1/1 "
            "! appsink name=sink sync=false max-buffers=1 drop=true").arg(rate).toUtf8();
        pipeline = gst_parse_launch(description.constData(), nullptr);
        GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        GstAppSinkCallbacks callbacks {};
        // Runs on the pipeline's streaming thread while measure() reads `seen` from the interface
        // thread, hence the atomics.
        callbacks.new_sample = [](GstAppSink *s, gpointer data) {
            auto *self = static_cast<BareCapture *>(data);
            GstSample *sample = gst_app_sink_pull_sample(s);
            GstVideoInfo info;
            GstVideoFrame frame;
            if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
                && gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
                const auto *y = static_cast<const guint8 *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
                // The same spot and threshold as in ProbeSurface::present(), so both sides judge a
                // picture alike.
                const int white = y[(info.height / 4) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0) + info.width / 4] > 128;
                // Only a change of colour is stamped. If white pictures arrive at 100 and 133 ms,
                // seen[1] stays at 100.
                if (self->last.exchange(white) != white)
                    self->seen[white] = g_clock.nsecsElapsed();
                gst_video_frame_unmap(&frame);
            }
            gst_sample_unref(sample);
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gst_object_unref(sink);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    // Stopping the pipeline first ends the callbacks, which hold a raw pointer to this object.
    ~BareCapture()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};

// The backend's screen capture sent from one connection to another.
struct ScreenPair
{
    std::unique_ptr<RTCPeerConnection> offerer { new RTCPeerConnection };
    std::unique_ptr<RTCPeerConnection> answerer { new RTCPeerConnection };
    RTCMediaStream *local = nullptr;
    RTCMediaStream *remote = nullptr;
    ProbeSurface surface;
    // Indexed like BareCapture::seen, but not atomic: measure() reads it on the interface thread,
    // so onFrame has to run there as well.
    qint64 seen[2] { -1, -1 };
    int last = -1;

    // Connects both sides, then captures, offers and waits for a picture. Returns true only once
    // one has arrived, so measure() starts with a known colour.
    bool start(int rate)
    {
        if (!offerer->pluginInterface())
            return false;
        QObject::connect(offerer.get(), &RTCPeerConnection::addStream, [this](RTCMediaStream *s) { local = s; });
        QObject::connect(answerer.get(), &RTCPeerConnection::addStream, [this](RTCMediaStream *s) {
            remote = s;
            // The surface is attached as soon as the remote stream is announced; its pictures are
            // what set `last` and end the second wait below.
            s->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface *>(&surface));
        });
        QObject::connect(offerer.get(), &RTCPeerConnection::iceCandidate, answerer.get(), &RTCPeerConnection::addIceCandidate);
        QObject::connect(answerer.get(), &RTCPeerConnection::iceCandidate, offerer.get(), &RTCPeerConnection::addIceCandidate);
        RTCPeerConnection *a = answerer.get();
        // The answerer serves as context object, so the connection goes away together with the
        // pointer it captures.
        QObject::connect(offerer.get(), &RTCPeerConnection::localDescription, a, [a](const QString &offer) {
            a->setRemoteDescription(offer);
            a->createAnswer();
        });
        QObject::connect(answerer.get(), &RTCPeerConnection::localDescription, offerer.get(),
                         &RTCPeerConnection::setRemoteDescription);
        surface.onFrame = [this](bool white) {
            if (last != int(white))
                seen[white] = g_clock.nsecsElapsed();
            last = white;
        };
        offerer->getUserMedia(QStringLiteral("{\"audio\":false,\"video\":{\"mediaSource\":\"screen\",\"deviceId\":\"\","
                                             "\"mandatory\":{\"maxWidth\":320,\"maxHeight\":240,\"minFrameRate\":1,"
                                             "\"maxFrameRate\":%1},\"optional\":[{\"bandwidth\":1000}]}}").arg(rate));
        QElapsedTimer wait;
        wait.start();
        // One clock serves both waits: the stream must come within 5 s and the first picture
        // within 10 s of the same start, so a stream after 2 s leaves 8 s.
        while (!local && wait.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!local)
            return false;
        offerer->addMediaStream(local);
        offerer->createOffer();
        while (last < 0 && wait.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return last >= 0;
    }
    // Members are destroyed in reverse order, so `surface` would go before the connections;
    // closing them here happens while it still exists.
    ~ScreenPair()
    {
        offerer->close();
        answerer->close();
        if (local)
            local->stop();
    }
};

} // namespace

// Returns 2 without a display, 1 when a side delivers no picture or misses a flip, and 0 on
// success.
int runGlassToGlass()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_media: glass to glass needs an X display (run it under xvfb-run)\n");
        return 2;
    }
    gst_init(nullptr, nullptr);
    qunsetenv("MIRAVA_CAPTURE_SOURCE"); // the real screen
    g_clock.start();
    FlipWindow window;
    window.setFlags(Qt::FramelessWindowHint);
    // Covering the primary screen puts the probed point inside the window.
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    spin(300);

    std::printf("glass to glass: a full-screen flip to the first received picture of the new colour "
                "(320x240 screen capture, VP8 over loopback)\n");
    for (int rate : { 30, 2 }) {
        const int interval = 1000 / rate;
        // Fewer flips at the slow rate, where each one pauses for at least 500 ms, keep the run
        // short.
        const int flips = rate >= 15 ? 40 : 20;
        QVector<double> bare;
        {
            // The block destroys the bare capture before the connection pair starts, so the two do
            // not compete for the machine.
            BareCapture capture(rate);
            spin(300);
            bare = measure(window, flips, interval, [&capture](bool white) { return capture.seen[white].load(); });
        }
        QVector<double> ours;
        {
            ScreenPair pair;
            if (!pair.start(rate)) {
                std::fprintf(stderr, "bench_media: the backend's screen capture sent nothing at %d fps\n", rate);
                return 1;
            }
            ours = measure(window, flips, interval, [&pair](bool white) { return pair.seen[white]; });
        }
        if (bare.isEmpty() || ours.isEmpty()) {
            std::fprintf(stderr, "bench_media: a flip was never seen at %d fps (%s)\n", rate,
                         bare.isEmpty() ? "bare capture" : "mirava");
            return 1;
        }
        std::printf("  at %2d fps, %d flips     p50 ms   p90 ms\n", rate, flips);
        std::printf("    bare capture       %8.1f %8.1f\n", percentile(bare, 0.5), percentile(bare, 0.9));
        std::printf("    mirava             %8.1f %8.1f\n", percentile(ours, 0.5), percentile(ours, 0.9));
        // As the divisor is at least 0.1 ms, a baseline of 0.02 ms is counted as 0.1.
        std::printf("    ratio (p50)        %8.2f\n", percentile(ours, 0.5) / std::max(0.1, percentile(bare, 0.5)));
    }
    return 0;
}
