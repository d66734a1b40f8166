#include "gstlocalmediastream.h"
#include "gstruntime.h"

#include <QDebug>
#include <QMutexLocker>
#include <QMetaObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

static QString newStreamId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

GstLocalMediaStream::GstLocalMediaStream(const GstCaptureSettings &spec, QObject *parent)
    : GstMediaStream(newStreamId(), spec.audio, spec.video, parent)
    , m_spec(spec)
{
    open();
}

GstLocalMediaStream::~GstLocalMediaStream()
{
    closePipeline(); // before the encoders it feeds go
}

QByteArray GstLocalMediaStream::videoCaps() const
{
    return QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,framerate=%3/1,pixel-aspect-ratio=1/1")
        .arg(m_spec.width).arg(m_spec.height).arg(m_spec.frameRate).toUtf8();
}

QByteArray GstLocalMediaStream::videoCapsWithoutRate() const
{
    return QStringLiteral("video/x-raw,format=I420,width=%1,height=%2,pixel-aspect-ratio=1/1")
        .arg(m_spec.width).arg(m_spec.height).toUtf8();
}

QByteArray GstLocalMediaStream::audioCaps() const
{
    return QByteArrayLiteral("audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1");
}

static GstElement *readyOrNull(GstElement *element)
{
    if (!element)
        return nullptr;
    gst_object_ref_sink(element);
    if (gst_element_set_state(element, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(element, GST_STATE_NULL);
        gst_object_unref(element);
        return nullptr;
    }
    return element;
}

GstElement *GstLocalMediaStream::makeVideoSource()
{
    GstElement *source = nullptr;
    const bool wantTest = GstRuntime::forceTestSources() || m_spec.deviceId == QLatin1String("test");
    if (!wantTest && m_spec.mediaSource == QLatin1String("screen")) {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
            source = gst_element_factory_make("ximagesrc", nullptr);
            if (source)
                g_object_set(source, "use-damage", FALSE, "show-pointer", TRUE, nullptr);
            source = readyOrNull(source);
        }
        if (!source)
            qDebug() << "Screen capture unavailable, using the test pattern";
    } else if (!wantTest) {
        // Only device nodes are accepted: the id comes from outside the process.
        static const QRegularExpression node(QStringLiteral("^/dev/video[0-9]{1,3}$"));
        QString device = m_spec.deviceId.isEmpty() ? QStringLiteral("/dev/video0") : m_spec.deviceId;
        if (node.match(device).hasMatch()) {
            source = gst_element_factory_make("v4l2src", nullptr);
            if (source)
                g_object_set(source, "device", device.toUtf8().constData(), nullptr);
            source = readyOrNull(source);
        }
        if (!source)
            qDebug() << "Camera unavailable, using the test pattern";
    }
    if (!source) {
        source = gst_element_factory_make("videotestsrc", nullptr);
        g_object_set(source, "is-live", TRUE, "pattern", 0 /* colour bars */, "horizontal-speed", 2, nullptr);
        gst_object_ref_sink(source);
    }
    return source;
}

// The screen and the test pattern make each frame when asked for it, at the rate their caps
// name; a camera runs at a rate of its own.
static bool pacesItself(GstElement *source)
{
    const gchar *factory = GST_OBJECT_NAME(gst_element_get_factory(source));
    return g_strcmp0(factory, "ximagesrc") == 0 || g_strcmp0(factory, "videotestsrc") == 0;
}


GstElement *GstLocalMediaStream::makeAudioSource()
{
    GstElement *source = nullptr;
    if (!GstRuntime::forceTestSources()) {
        source = readyOrNull(gst_element_factory_make("pulsesrc", nullptr));
        if (!source)
            qDebug() << "Microphone unavailable, using the test tone";
    }
    if (!source) {
        source = gst_element_factory_make("audiotestsrc", nullptr);
        g_object_set(source, "is-live", TRUE, "wave", 0 /* sine */, "freq", 440.0, "volume", 0.5,
                     "samplesperbuffer", 960, nullptr);
        gst_object_ref_sink(source);
    }
    return source;
}

bool GstLocalMediaStream::open()
{
    if (m_pipeline || !GstRuntime::ensure())
        return m_pipeline != nullptr;
    m_pipeline = gst_pipeline_new("capture");
    GstRuntime::trackPipeline(m_pipeline);
    struct Branch { bool on; bool video; };
    for (const Branch &branch : { Branch { m_spec.video, true }, Branch { m_spec.audio, false } }) {
        if (!branch.on)
            continue;
        GstElement *source = branch.video ? makeVideoSource() : makeAudioSource();
        // No element holds a frame back waiting for the next one (as a rate converter
        // does): a source that paces itself is asked for the rate, others are thinned.
        const bool paced = branch.video && pacesItself(source);
        const QByteArray rate = "video/x-raw,framerate=" + QByteArray::number(m_spec.frameRate) + "/1";
        const QByteArray description = branch.video
            ? (paced ? "capsfilter caps=\"" + rate + "\" ! " : QByteArray())
                  // Scaling first converts the small picture, not the whole screen.
                  + "videoscale ! videoconvert ! capsfilter caps=\"" + videoCapsWithoutRate()
                  + "\" ! appsink name=sink sync=false max-buffers=1 drop=true"
            : "audioconvert ! audioresample ! capsfilter caps=\"" + audioCaps()
                  + "\" ! level name=level interval=200000000 ! appsink name=sink sync=false max-buffers=4 drop=true";
        GError *error = nullptr;
        GstElement *bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
        if (!bin) {
            qDebug() << "Capture pipeline could not be built:" << (error ? error->message : "");
            g_clear_error(&error);
            gst_object_unref(source);
            continue;
        }
        gst_bin_add_many(GST_BIN(m_pipeline), source, bin, nullptr);
        gst_object_unref(source); // the pipeline holds it now
        gst_element_link(source, bin);
        if (branch.video && !paced) {
            GstPad *pad = gst_element_get_static_pad(source, "src");
            m_rateLimiter = GstRateLimiter(m_spec.frameRate);
            // Frames through no closer together than the frame interval, none held back.
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, [](GstPad *, GstPadProbeInfo *info, gpointer data) {
                GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
                if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer))
                    return GST_PAD_PROBE_OK;
                return static_cast<GstLocalMediaStream *>(data)->m_rateLimiter.pass(GST_BUFFER_PTS(buffer))
                    ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
            }, this, nullptr);
            gst_object_unref(pad);
        }
        GstElement *sink = gst_bin_get_by_name(GST_BIN(bin), "sink");
        GstAppSinkCallbacks callbacks {};
        callbacks.new_sample = branch.video
            ? [](GstAppSink *s, gpointer d) { static_cast<GstLocalMediaStream *>(d)->push(GST_ELEMENT(s), true); return GST_FLOW_OK; }
            : [](GstAppSink *s, gpointer d) { static_cast<GstLocalMediaStream *>(d)->push(GST_ELEMENT(s), false); return GST_FLOW_OK; };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        gst_object_unref(sink);
        if (!branch.video) {
            GstElement *level = gst_bin_get_by_name(GST_BIN(bin), "level");
            g_object_set_data(G_OBJECT(level), "mirava-stream", this);
            gst_object_unref(level);
        }
    }
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, [](GstBus *, GstMessage *message, gpointer data) {
        GstMediaStream::deliverLevelMessage(message);
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            qDebug() << "Capture error:" << (error ? error->message : "");
            const QString text = QString::fromUtf8(error ? error->message : "");
            auto *self = static_cast<GstLocalMediaStream *>(data);
            QMetaObject::invokeMethod(self, [self, text] { emit self->failed(text); }, Qt::QueuedConnection);
            g_clear_error(&error);
        }
        gst_message_unref(message);
        return GST_BUS_DROP;
    }, this, nullptr);
    gst_object_unref(bus);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        qDebug() << "Capture could not start";
        closePipeline();
        return false;
    }
    return true;
}

void GstLocalMediaStream::closePipeline()
{
    if (!m_pipeline)
        return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    GstBus *bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

void GstLocalMediaStream::push(GstElement *sink, bool video)
{
    GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return;
    if (video)
        deliverVideoSample(sample);
    if (GstBuffer *buffer = gst_sample_get_buffer(sample)) {
        QMutexLocker lock(&m_tapMutex);
        if (GstSharedEncoder *encoder = (video ? m_videoEncoder : m_audioEncoder).get())
            encoder->push(buffer);
    }
    gst_sample_unref(sample);
}

int GstLocalMediaStream::keyframesForced()
{
    QMutexLocker lock(&m_tapMutex);
    return m_videoEncoder ? m_videoEncoder->keyframesForced() : 0;
}

void GstLocalMediaStream::addTap(GstElement *appsrc, bool video)
{
    std::shared_ptr<GstSharedEncoder> encoder;
    {
        QMutexLocker lock(&m_tapMutex);
        std::shared_ptr<GstSharedEncoder> &slot = video ? m_videoEncoder : m_audioEncoder;
        if (!slot) {
            slot = std::make_shared<GstSharedEncoder>(video, video ? videoCaps() : audioCaps(),
                                                      m_spec.bitrateKbps, qMax(2, m_spec.frameRate * 3));
        }
        encoder = slot;
    }
    encoder->addTap(appsrc);
    if (!video)
        return;
    // A receiver's keyframe request (PLI/FIR) comes up the connection's sender as a
    // force-key-unit event and ends at its source; the shared encoder answers it. The
    // probe holds the encoder weakly: it may outlive it for as long as the branch stops.
    GstPad *pad = gst_element_get_static_pad(appsrc, "src");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, [](GstPad *, GstPadProbeInfo *info, gpointer data) {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (event && gst_video_event_is_force_key_unit(event)) {
            if (auto encoder = static_cast<std::weak_ptr<GstSharedEncoder> *>(data)->lock())
                encoder->requestKeyframe();
            return GST_PAD_PROBE_HANDLED;
        }
        return GST_PAD_PROBE_OK;
    }, new std::weak_ptr<GstSharedEncoder>(encoder), [](gpointer data) {
        delete static_cast<std::weak_ptr<GstSharedEncoder> *>(data);
    });
    gst_object_unref(pad);
}

void GstLocalMediaStream::removeTap(GstElement *appsrc)
{
    std::shared_ptr<GstSharedEncoder> unused; // stopped outside the lock, which its thread may want
    {
        QMutexLocker lock(&m_tapMutex);
        for (std::shared_ptr<GstSharedEncoder> *encoder : { &m_videoEncoder, &m_audioEncoder }) {
            if (*encoder && (*encoder)->removeTap(appsrc) && !(*encoder)->hasTaps())
                unused.swap(*encoder);
        }
    }
    unused.reset();
    releaseWhenUnused();
}

void GstLocalMediaStream::stop()
{
    setPresenting(false);
    closePipeline();
    releaseWhenUnused();
}

void GstLocalMediaStream::releaseWhenUnused()
{
    const auto unused = [this] {
        QMutexLocker lock(&m_tapMutex);
        return !m_pipeline && !m_videoEncoder && !m_audioEncoder;
    };
    if (!unused())
        return;
    QTimer::singleShot(GstRuntime::streamGraceMs(), this, [this, unused] {
        if (unused())
            deleteLater();
    });
}

void GstLocalMediaStream::start()
{
    setPresenting(true);
    open();
}
