// One broadcaster, several viewers: the capture is encoded once for all of them, every
// viewer sees a moving picture, and a viewer who joins late is given a keyframe at once
// while the others go on without a restart. A viewer that keeps asking for keyframes is
// answered at most once per interval. The packets are made once and stamped for each
// connection's m-line, and a packet lost on the way is still resent from them.
#define GST_USE_UNSTABLE_API
#include "connectionpair.h"
#include "gstsharedencoder.h"
#include "picturesurface.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <QMutex>

#include <atomic>
#include <vector>

class TestMediaFanout : public QObject
{
    Q_OBJECT
private slots:
    void viewersShareOneEncoder();
    void keyframeRequestsAreThinned();
    void packetsAreStampedPerConnection();
    void lostPacketIsResent();
};

struct Viewer
{
    std::unique_ptr<ConnectionPair> pair { new ConnectionPair(QStringLiteral("[]")) };
    PictureSurface surface;

    void watch(RTCMediaStream *camera)
    {
        pair->offerer->addMediaStream(camera);
        pair->offerer->createOffer();
    }
    bool showing() { return !pair->received.isEmpty() && pair->received.first(); }
    bool moving(int pictures)
    {
        if (!showing())
            return false;
        RTCMediaStream *shown = pair->received.first();
        if (!shown->property("videoSurface").value<QAbstractVideoSurface *>())
            shown->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface *>(&surface));
        return surface.pictures.size() >= pictures;
    }
};

void TestMediaFanout::viewersShareOneEncoder()
{
    // The broadcaster's capture comes from the first connection and is sent on all.
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int i = 0; i < 3; ++i)
        viewers.emplace_back(new Viewer);
    RTCMediaStream *camera = viewers.front()->pair->capture(15, true);
    QVERIFY(camera);
    for (auto &viewer : viewers)
        viewer->watch(camera);
    for (int i = 0; i < int(viewers.size()); ++i)
        QVERIFY2(QTest::qWaitFor([&] { return viewers[i]->moving(5); }, 20000),
                 qPrintable(QStringLiteral("viewer %1 sees a moving picture").arg(i)));

    // The late viewer asks the running encoder for a keyframe and sees the picture; the
    // others' pictures go on.
    const int forcedBefore = camera->property("keyframesForced").toInt();
    std::vector<int> framesBefore;
    for (auto &viewer : viewers)
        framesBefore.push_back(viewer->surface.frames);
    viewers.emplace_back(new Viewer);
    viewers.back()->watch(camera);
    QVERIFY2(QTest::qWaitFor([&] { return viewers.back()->moving(5); }, 20000), "the late viewer sees a moving picture");
    // Its request is answered within the keyframe interval, however recently the others
    // were given one.
    QVERIFY2(QTest::qWaitFor([&] { return camera->property("keyframesForced").toInt() > forcedBefore; }, 5000),
             "the late viewer's keyframe is forced");
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(QTest::qWaitFor([&] { return viewers[i]->surface.frames > framesBefore[i] + 10; }, 20000),
                 qPrintable(QStringLiteral("viewer %1 goes on").arg(i)));
    }
    // One encoder for all: every connection stamps its own m-line but nothing restarted.
    for (auto &viewer : viewers)
        QVERIFY2(viewer->pair->errors.isEmpty(), qPrintable(viewer->pair->errors.join('\n')));
}

// Requests before every frame for a while: at most one keyframe per interval is forced,
// and the first is answered at once.
void TestMediaFanout::keyframeRequestsAreThinned()
{
    const int intervalMs = 300;
    GstSharedEncoder encoder(true, "video/x-raw,format=I420,width=64,height=48,framerate=30/1", 100, 1000, intervalMs);
    QVERIFY(encoder.isRunning());
    GstElement *tap = gst_element_factory_make("appsrc", nullptr);
    gst_object_ref_sink(tap);
    encoder.addTap(tap);
    GstBuffer *frame = gst_buffer_new_allocate(nullptr, 64 * 48 * 3 / 2, nullptr);
    gst_buffer_memset(frame, 0, 0x80, 64 * 48 * 3 / 2);
    QElapsedTimer clock;
    clock.start();
    encoder.push(frame);
    QCOMPARE(encoder.keyframesForced(), 1); // the joining tap's request
    int pushed = 1;
    while (clock.elapsed() < 5 * intervalMs || pushed < 40) {
        encoder.requestKeyframe();
        encoder.push(frame);
        ++pushed;
        QTest::qWait(10); // paces the frames as a capture would; not a wait for a state
    }
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(encoder.keyframesForced() <= elapsed / intervalMs + 1,
             qPrintable(QStringLiteral("%1 keyframes in %2 ms").arg(encoder.keyframesForced()).arg(elapsed)));
    QVERIFY(encoder.keyframesForced() >= 2); // the requests were answered, not dropped
    gst_buffer_unref(frame);
    encoder.removeTap(tap);
    gst_object_unref(tap);
}

namespace {
// A connection's source as the encoder sees it, and what came out of it.
struct Taker
{
    GstElement *pipeline = nullptr;
    GstElement *source = nullptr;
    GstElement *sink = nullptr;
    QList<QByteArray> packets;

    explicit Taker(int payloadType)
    {
        const QByteArray description = "appsrc name=src is-live=true format=time caps=\"application/x-rtp,media=video,"
                                       "encoding-name=VP8,clock-rate=90000,payload=" + QByteArray::number(payloadType)
            + "\" ! appsink name=sink sync=false";
        pipeline = gst_parse_launch(description.constData(), nullptr);
        source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
        sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
    }
    ~Taker()
    {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(source);
        gst_object_unref(sink);
        gst_object_unref(pipeline);
    }
    // Waits for the packet to come out (false after five seconds without one).
    bool take()
    {
        GstSample *sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 5 * GST_SECOND);
        if (!sample)
            return false;
        GstBuffer *buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_READ);
        packets << QByteArray(reinterpret_cast<const char *>(map.data), int(map.size));
        gst_buffer_unmap(buffer, &map);
        gst_sample_unref(sample);
        return true;
    }
};

quint16 seqnumOf(const QByteArray &p) { return quint16(quint8(p[2]) << 8 | quint8(p[3])); }
quint32 ssrcOf(const QByteArray &p) { return quint32(quint8(p[8])) << 24 | quint8(p[9]) << 16 | quint8(p[10]) << 8 | quint8(p[11]); }
// Everything but the sequence number, payload type and SSRC.
QByteArray sharedPartOf(const QByteArray &p) { return p.mid(12) + p.mid(4, 4) + char(quint8(p[1]) & 0x80); }

// Whether the packet (no CSRC, no extension) begins a VP8 keyframe.
bool beginsKeyframe(const QByteArray &p)
{
    int at = 12;
    const quint8 descriptor = quint8(p[at++]);
    if (!(descriptor & 0x10) || (descriptor & 0x07)) // not the start of partition 0
        return false;
    if (descriptor & 0x80) {
        const quint8 extension = quint8(p[at++]);
        if (extension & 0x80)
            at += quint8(p[at]) & 0x80 ? 2 : 1;
        if (extension & 0x40)
            ++at;
        if (extension & 0x30)
            ++at;
    }
    return at < p.size() && !(quint8(p[at]) & 0x01); // P = 0: a key frame
}

GstBuffer *frameOf(int shade)
{
    GstBuffer *frame = gst_buffer_new_allocate(nullptr, 64 * 48 * 3 / 2, nullptr);
    gst_buffer_memset(frame, 0, guint8(shade), 64 * 48);
    gst_buffer_memset(frame, 64 * 48, 0x80, 64 * 48 / 2);
    return frame;
}
}

// Two connections take the same packets, each stamped with its own payload type, SSRC and
// sequence numbers, contiguous from where it was told to begin (across the wrap), over
// the same payload; the one that joins late begins at a keyframe, and the number it
// would have gone on with is known once it leaves.
void TestMediaFanout::packetsAreStampedPerConnection()
{
    GstSharedEncoder encoder(true, "video/x-raw,format=I420,width=64,height=48,framerate=30/1", 300, 1000, 0);
    QVERIFY(encoder.isRunning());
    Taker first(100), late(101);
    GstSharedEncoder::setRtpStamp(first.source, 100, 0x11111111u, 65530);
    GstSharedEncoder::setRtpStamp(late.source, 101, 0x22222222u, 7);
    encoder.addTap(first.source);
    int shade = 0;
    for (; shade < 10; ++shade) {
        GstBuffer *frame = frameOf(shade * 20);
        encoder.push(frame);
        gst_buffer_unref(frame);
        QVERIFY2(first.take(), "the first connection is handed packets");
    }
    encoder.addTap(late.source);
    for (; shade < 20; ++shade) {
        GstBuffer *frame = frameOf(shade * 20);
        encoder.push(frame);
        gst_buffer_unref(frame);
    }
    QVERIFY2(late.take(), "the late connection is handed packets");
    QVERIFY(encoder.removeTap(first.source));
    QVERIFY(encoder.removeTap(late.source));
    // Everything each was handed comes out.
    const int firstCount = quint16(GstSharedEncoder::nextRtpSeqnum(first.source) - 65530);
    const int lateCount = quint16(GstSharedEncoder::nextRtpSeqnum(late.source) - 7);
    while (first.packets.size() < firstCount)
        QVERIFY(first.take());
    while (late.packets.size() < lateCount)
        QVERIFY(late.take());
    QVERIFY(lateCount > 0 && firstCount > lateCount);

    for (Taker *taker : { &first, &late }) {
        const bool isFirst = taker == &first;
        for (int i = 0; i < taker->packets.size(); ++i) {
            const QByteArray &p = taker->packets.at(i);
            QVERIFY(p.size() > 13);
            QCOMPARE(quint8(p[1]) & 0x7f, isFirst ? 100 : 101);
            QCOMPARE(ssrcOf(p), isFirst ? 0x11111111u : 0x22222222u);
            QCOMPARE(seqnumOf(p), quint16((isFirst ? 65530 : 7) + i));
        }
    }
    QVERIFY2(beginsKeyframe(late.packets.first()), "the late connection begins at a keyframe");
    QVERIFY(beginsKeyframe(first.packets.first()));
    // From where the late one begins, both carry the same packets.
    int from = 0;
    while (from < first.packets.size() && sharedPartOf(first.packets.at(from)) != sharedPartOf(late.packets.first()))
        ++from;
    QVERIFY2(from + late.packets.size() == first.packets.size(), "the late connection's packets are the first's last ones");
    for (int i = 0; i < late.packets.size(); ++i)
        QCOMPARE(sharedPartOf(late.packets.at(i)), sharedPartOf(first.packets.at(from + i)));
}

namespace {
// Sees every element any bin of the process takes: the sending side's network sink loses
// one media packet when asked and counts what follows on another SSRC (the resent copy);
// the receiving jitter buffers are kept to read their counts.
struct LossOnTheWay
{
    std::atomic<bool> armed { false };
    std::atomic<int> dropped { 0 };
    std::atomic<int> resent { 0 };
    std::atomic<quint32> mediaSsrc { 0 };
    QMutex mutex;
    QList<GstElement *> jitterBuffers;

    // An SRTP packet's header is not encrypted; RTCP's packet types are 200-207.
    bool onPacket(GstBuffer *buffer)
    {
        guint8 h[12];
        if (gst_buffer_extract(buffer, 0, h, 12) != 12 || (h[0] & 0xc0) != 0x80 || (h[1] >= 200 && h[1] <= 207))
            return true;
        const quint32 ssrc = quint32(h[8]) << 24 | h[9] << 16 | h[10] << 8 | h[11];
        quint32 none = 0;
        mediaSsrc.compare_exchange_strong(none, ssrc); // the first RTP to leave is the picture's
        if (ssrc != mediaSsrc.load()) {
            if (dropped.load() > 0)
                ++resent;
            return true;
        }
        bool wanted = true;
        if (armed.compare_exchange_strong(wanted, false)) {
            ++dropped;
            return false;
        }
        return true;
    }

    static gboolean elementAdded(GSignalInvocationHint *, guint count, const GValue *values, gpointer data)
    {
        auto *self = static_cast<LossOnTheWay *>(data);
        GstElement *element = count > 1 ? GST_ELEMENT(g_value_get_object(&values[1])) : nullptr;
        GstElementFactory *factory = element ? gst_element_get_factory(element) : nullptr;
        const char *name = factory ? GST_OBJECT_NAME(factory) : "";
        if (g_strcmp0(name, "rtpjitterbuffer") == 0) {
            QMutexLocker lock(&self->mutex);
            self->jitterBuffers << GST_ELEMENT(gst_object_ref(element));
        } else if (g_strcmp0(name, "nicesink") == 0) {
            GstPad *pad = gst_element_get_static_pad(element, "sink");
            gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BUFFER_LIST),
                              [](GstPad *, GstPadProbeInfo *info, gpointer data) {
                auto *self = static_cast<LossOnTheWay *>(data);
                if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER)
                    return self->onPacket(GST_PAD_PROBE_INFO_BUFFER(info)) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
                GstBufferList *list = gst_buffer_list_make_writable(GST_PAD_PROBE_INFO_BUFFER_LIST(info));
                GST_PAD_PROBE_INFO_DATA(info) = list;
                for (guint i = 0; i < gst_buffer_list_length(list);) {
                    if (self->onPacket(gst_buffer_list_get(list, i)))
                        ++i;
                    else
                        gst_buffer_list_remove(list, i, 1);
                }
                return GST_PAD_PROBE_OK;
            }, self, nullptr);
            gst_object_unref(pad);
        }
        return TRUE;
    }

    quint64 recovered()
    {
        QMutexLocker lock(&mutex);
        quint64 total = 0;
        for (GstElement *jitterBuffer : qAsConst(jitterBuffers)) {
            GstStructure *stats = nullptr;
            g_object_get(jitterBuffer, "stats", &stats, nullptr);
            guint64 count = 0;
            if (stats && gst_structure_get_uint64(stats, "rtx-success-count", &count))
                total += count;
            if (stats)
                gst_structure_free(stats);
        }
        return total;
    }

    ~LossOnTheWay()
    {
        for (GstElement *jitterBuffer : qAsConst(jitterBuffers))
            gst_object_unref(jitterBuffer);
    }
};
}

// A picture packet lost between the broadcaster and its viewer is asked for again and
// resent from the shared packets (on the retransmission stream), in time for the viewer.
void TestMediaFanout::lostPacketIsResent()
{
    LossOnTheWay loss;
    const guint added = g_signal_lookup("element-added", GST_TYPE_BIN);
    const gulong hook = g_signal_add_emission_hook(added, 0, &LossOnTheWay::elementAdded, &loss, nullptr);
    {
        Viewer viewer;
        RTCMediaStream *camera = viewer.pair->capture(30, false, 1000);
        QVERIFY(camera);
        viewer.watch(camera);
        QVERIFY2(QTest::qWaitFor([&] { return viewer.moving(5); }, 20000), "the viewer sees a moving picture");
        loss.armed = true;
        QVERIFY2(QTest::qWaitFor([&] { return loss.dropped.load() == 1; }, 5000), "a picture packet is lost");
        QVERIFY2(QTest::qWaitFor([&] { return loss.resent.load() > 0; }, 5000), "the broadcaster resends it");
        QVERIFY2(QTest::qWaitFor([&] { return loss.recovered() > 0; }, 5000), "the viewer recovers it");
        const int frames = viewer.surface.frames;
        QVERIFY2(QTest::qWaitFor([&] { return viewer.surface.frames > frames + 10; }, 10000), "the picture goes on");
        QVERIFY2(viewer.pair->errors.isEmpty(), qPrintable(viewer.pair->errors.join('\n')));
    }
    g_signal_remove_emission_hook(added, hook);
}

int main(int argc, char **argv)
{
    qputenv("MIRAVA_CAPTURE_SOURCE", "test");
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    TestMediaFanout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_fanout.moc"
