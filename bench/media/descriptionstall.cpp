/*
 * Measures how long handling a remote description keeps the event loop from turning, for several
 * sizes and shapes of SDP. description() builds the text, and longestStall() runs a piece of work
 * inside the event loop while a 1 ms timer records the gaps between its ticks.
 * runDescriptionStall() does this in turn for a plain JSON and SDP parse and for an
 * RTCPeerConnection, then prints medians and their ratio.
 */
#include "descriptionstall.h"
#include "rtcpeerconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Shape
{
    const char *name;
    int mlines;
    int padding; // extra attribute lines of 104 bytes in every m-line
    bool malformed;
};

// Builds an offer wrapped in JSON, the form both measured sides start from. Padding dominates the
// large shapes: 2 m-lines with 5500 lines of 104 bytes make 1,144,000 bytes before JSON escaping.
QString description(const Shape &shape)
{
    QString sdp = QStringLiteral("v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n");
    for (int i = 0; i < shape.mlines; ++i) {
        sdp += QStringLiteral("m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=ice-ufrag:abcd\r\n"
                              "a=ice-pwd:abcdefghijklmnopqrstuvwx\r\na=setup:actpass\r\na=sendonly\r\na=rtcp-mux\r\n"
                              "a=mid:%1\r\na=msid:s%1 v%1\r\na=rtpmap:96 VP8/90000\r\n").arg(i);
        // This line has no "x=" type prefix, so it is not valid SDP; one goes into each media
        // section.
        if (shape.malformed)
            sdp += QStringLiteral("garbage line %1\r\n").arg(i);
        // Zero-filling the number to 90 digits gives the padding lines equal length but different
        // content.
        for (int p = 0; p < shape.padding; ++p)
            sdp += QStringLiteral("a=x-padding:%1\r\n").arg(p, 90, 10, QLatin1Char('0'));
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject { { "type", "offer" }, { "sdp", sdp } }).toJson());
}

// The longest gap between ticks while `work` runs and until `done` says it has ended
// (or 3 s pass), in ms.
double longestStall(const std::function<void()> &work, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    // Both start at zero together with the clock, so a block before the first tick counts as a gap
    // too.
    qint64 last = 0, longest = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start();
    clock.start();
    // Queued rather than called, so the work runs from the event loop as a slot would, with the
    // timer already ticking.
    QTimer::singleShot(0, work);
    // The limit is checked only between rounds of events, so it cannot cut the work short: work
    // that blocks for 4 s shows as a gap of about 4000 ms at the next tick.
    while (!done() && clock.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // What the work queued for later runs inside the window too.
    const qint64 end = clock.elapsed() + 50;
    while (clock.elapsed() < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return longest / 1e6;
}

// Sorts its own copy and needs at least one value; of five values it returns the third smallest.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int runDescriptionStall()
{
    gst_init(nullptr, nullptr);
    const Shape shapes[] = {
        { "2 000 m-lines", 2000, 0, false },
        { "64 m-lines", 64, 0, false },
        { "2 m-lines, 900 kB", 2, 4700, false },
        { "2 m-lines, 1.1 MB", 2, 5500, false },
        { "9 malformed, 200 m-lines each", 200, 0, true },
    };
    const int rounds = 5;
    std::printf("longest interface stall while one remote description is handled (median of %d, min..max)\n", rounds);
    for (const Shape &shape : shapes) {
        const QString json = description(shape);
        // Malformed descriptions come nine at a time within one piece of work, so a stall can span
        // the whole batch.
        const int batch = shape.malformed ? 9 : 1;
        QVector<double> bare, ours;
        for (int round = 0; round < rounds; ++round) {
            bool parsed = false;
            bare.append(longestStall([&] {
                for (int i = 0; i < batch; ++i) {
                    const QByteArray sdp = QJsonDocument::fromJson(json.toUtf8()).object().value("sdp").toString().toUtf8();
                    GstSDPMessage *message = nullptr;
                    gst_sdp_message_new(&message);
                    // The parse result is not looked at, since only the time spent counts.
                    gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(sdp.constData()), guint(sdp.size()), message);
                    gst_sdp_message_free(message);
                }
                parsed = true;
            }, [&] { return parsed; }));
            // A new connection per round keeps state from earlier descriptions out of the figure.
            RTCPeerConnection connection;
            // An answer and an error both count as an outcome, so refused descriptions also end
            // the wait.
            int outcomes = 0;
            QObject::connect(&connection, &RTCPeerConnection::localDescription, [&] { ++outcomes; });
            QObject::connect(&connection, &RTCPeerConnection::error, [&] { ++outcomes; });
            ours.append(longestStall([&] {
                for (int i = 0; i < batch; ++i) {
                    connection.setRemoteDescription(json);
                    connection.createAnswer();
                }
            }, [&] { return outcomes >= batch; }));
            connection.close();
        }
        // Sorted in place so that first() and last() below are the minimum and maximum.
        std::sort(bare.begin(), bare.end());
        std::sort(ours.begin(), ours.end());
        std::printf("%s (%d x %.0f kB)\n", shape.name, batch, json.toUtf8().size() / 1024.0);
        // The ratio divides by at least 0.1 ms, so a tiny baseline cannot blow it up.
        std::printf("  bare parse %8.1f ms  (%.1f..%.1f)\n  mirava     %8.1f ms  (%.1f..%.1f)\n  ratio      %8.2f\n",
                    median(bare), bare.first(), bare.last(), median(ours), ours.first(), ours.last(),
                    median(ours) / std::max(0.1, median(bare)));
    }
    return 0;
}
