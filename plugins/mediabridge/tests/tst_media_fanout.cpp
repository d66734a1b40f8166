// One broadcaster, several viewers: the capture is encoded once for all of them, every
// viewer sees a moving picture, and a viewer who joins late is given a keyframe at once
// while the others go on without a restart. A viewer that keeps asking for keyframes is
// answered at most once per interval.
#define GST_USE_UNSTABLE_API
#include "connectionpair.h"
#include "gstsharedencoder.h"
#include "picturesurface.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <vector>

class TestMediaFanout : public QObject
{
    Q_OBJECT
private slots:
    void viewersShareOneEncoder();
    void keyframeRequestsAreThinned();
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

int main(int argc, char **argv)
{
    qputenv("MIRAVA_CAPTURE_SOURCE", "test");
    gst_init(&argc, &argv);
    QCoreApplication app(argc, argv);
    TestMediaFanout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_media_fanout.moc"
