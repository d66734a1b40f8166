// The receive latency adapter on a running pipeline: a jitter buffer that has to ask for a
// packet again raises the latency of every jitter buffer of the connection; once the path
// keeps losing packets (not for a lone loss) the video sink shows pictures at their time,
// waiting for that latency (read back from the sink, as the pipeline computed it); once
// nothing has been asked for again for a while, both are back to the clean path's
// (pictures shown as soon as they come).
#include "gstlatencyadapter.h"

#include <QTimer>
#include <QtTest>

#include <gst/base/gstbasesink.h>
#include <gst/gst.h>

namespace {

// An RTP packet of payload type 96 with `seqnum`; nothing reads its payload.
GstBuffer *rtpPacket(quint16 seqnum)
{
    guint8 packet[12 + 16] = {};
    packet[0] = 0x80;
    packet[1] = 96;
    packet[2] = guint8(seqnum >> 8);
    packet[3] = guint8(seqnum);
    const quint32 timestamp = quint32(seqnum) * 3000; // 30 pictures a second, one packet each
    for (int i = 0; i < 4; ++i)
        packet[4 + i] = guint8(timestamp >> (24 - 8 * i));
    packet[8] = 0x12; // SSRC
    packet[11] = 0x34;
    return gst_buffer_new_memdup(packet, sizeof packet);
}

guint intProperty(GstElement *element, const char *name)
{
    guint value = 0;
    g_object_get(element, name, &value, nullptr);
    return value;
}

bool syncs(GstElement *sink)
{
    gboolean sync = FALSE;
    g_object_get(sink, "sync", &sync, nullptr);
    return sync;
}

} // namespace

class TestLatencyAdapter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gst_init(nullptr, nullptr); }
    void retransmissionPacesPictures();
};

void TestLatencyAdapter::retransmissionPacesPictures()
{
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(
        "appsrc name=src is-live=true do-timestamp=true format=time "
        "caps=\"application/x-rtp,media=video,clock-rate=90000,encoding-name=VP8,payload=96\" "
        "! rtpjitterbuffer name=jitterbuffer do-retransmission=true ! fakesink name=sink sync=false async=false",
        &error);
    QVERIFY2(pipeline, error ? error->message : "no pipeline");
    GstElement *source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement *jitterbuffer = gst_bin_get_by_name(GST_BIN(pipeline), "jitterbuffer");
    GstElement *sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");

    GstLatencyAdapter::Policy policy;
    policy.quietMs = 2000; // the calm that takes it back, short for the test
    GstLatencyAdapter adapter(policy, 20);
    adapter.setPipeline(pipeline);
    adapter.addJitterBuffer(jitterbuffer);
    adapter.addVideoSink(sink);
    QCOMPARE(intProperty(jitterbuffer, "latency"), guint(policy.baseMs));
    QVERIFY(!syncs(sink));
    QCOMPARE(gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE, true);

    // A live stream: a packet every 33 ms, one missing now and then, or every tenth one
    // while `lossy`.
    bool lossy = false;
    int gaps = 1;
    quint16 seqnum = 0;
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, &feed, [&] {
        if (seqnum % 10 == 5 && (lossy || gaps > 0)) {
            ++seqnum;
            --gaps;
        }
        GstFlowReturn flow = GST_FLOW_OK;
        GstBuffer *packet = rtpPacket(seqnum++);
        g_signal_emit_by_name(source, "push-buffer", packet, &flow);
        gst_buffer_unref(packet);
    });
    feed.start(33);

    // Asked for again (no answer comes): raised to two assumed round trips and a margin,
    // but one loss alone leaves the pictures as they come, and the quiet brings it back.
    const int raised = 2 * 150 + policy.marginMs;
    QTRY_COMPARE_WITH_TIMEOUT(adapter.latencyMs(), raised, 10000);
    QCOMPARE(intProperty(jitterbuffer, "latency"), guint(raised));
    QVERIFY(!adapter.paced());
    QVERIFY(!syncs(sink));
    QTRY_COMPARE_WITH_TIMEOUT(adapter.latencyMs(), policy.baseMs, 10000);
    QVERIFY(!syncs(sink));

    // A path that keeps losing: paced at the raised latency (and raised further, as the
    // packets never come).
    lossy = true;
    QTRY_VERIFY_WITH_TIMEOUT(adapter.paced(), 10000);
    QVERIFY(adapter.latencyMs() >= raised);
    QCOMPARE(intProperty(jitterbuffer, "latency"), guint(adapter.latencyMs()));
    QVERIFY(syncs(sink));
    QTRY_VERIFY_WITH_TIMEOUT(gst_base_sink_get_latency(GST_BASE_SINK(sink)) >= GstClockTime(raised) * GST_MSECOND, 5000);

    lossy = false;
    QTRY_VERIFY_WITH_TIMEOUT(!adapter.paced(), 10000);
    QCOMPARE(adapter.latencyMs(), policy.baseMs);
    QCOMPARE(intProperty(jitterbuffer, "latency"), guint(policy.baseMs));
    QVERIFY(!syncs(sink));

    feed.stop();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    adapter.clear();
    gst_object_unref(source);
    gst_object_unref(jitterbuffer);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

QTEST_GUILESS_MAIN(TestLatencyAdapter)
#include "tst_latency_adapter.moc"
