/*
 * Carries pictures and sound levels from GStreamer threads to the thread the stream object lives
 * on. A video sample is copied into a Qt frame and parked in a single slot under a mutex, and a
 * queued call then presents it on the surface, restarting that surface when the frame size
 * changes. Levels start as bus messages, find their stream through a pointer tagged on the
 * element, and leave as JSON in a queued signal. Turning presentation off stops frames both before
 * the copy and before display.
 */
#include "gstmediastream.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMutexLocker>
#include <QVideoSurfaceFormat>

#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <cmath>
#include <cstring>

GstMediaStream::GstMediaStream(const QString &id, bool audio, bool video, QObject *parent)
    : RTCMediaStream(parent)
    , m_id(id)
    , m_audio(audio)
    , m_video(video)
{
}

GstMediaStream::~GstMediaStream()
{
    if (m_surface && m_surface->isActive())
        m_surface->stop();
}

void GstMediaStream::setVideoSurface(QAbstractVideoSurface *surface)
{
    if (surface == m_surface)
        return;
    if (m_surface && m_surface->isActive())
        m_surface->stop();
    m_surface = surface;
    // An empty size matches no valid frame, so the next one restarts the new surface with the
    // right format, even if that surface is already active.
    m_surfaceSize = QSize();
}

// Recording is not offered: nothing in the interface starts one, and writing to a path
// taken from the interface's JSON would need a policy for where files may go.
void GstMediaStream::initRecord(const QString &json)
{
    Q_UNUSED(json)
    qDebug() << "RTCMediaStream.initRecord: recording is not supported";
}

void GstMediaStream::stopRecord()
{
}

void GstMediaStream::deliverVideoSample(GstSample *sample)
{
    if (!m_presenting.loadRelaxed())
        return;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    // The copy below relies on I420's three planes in Y, U, V order, so other formats are dropped.
    if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_I420)
        return;
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ))
        return;
    const int width = GST_VIDEO_INFO_WIDTH(&info);
    const int height = GST_VIDEO_INFO_HEIGHT(&info);
    // Qt's planar layout: Y rows of `stride`, then U and V rows of half that.
    const int stride = (width + 3) & ~3;
    const int chromaStride = stride / 2;
    // Odd sizes round up: a 5x3 picture gets stride 8, chroma stride 4 and 2 chroma rows, so 8*3 +
    // 2*4*2 = 40 bytes.
    const int chromaHeight = (height + 1) / 2;
    const int bytes = stride * height + 2 * chromaStride * chromaHeight;
    QVideoFrame frame(bytes, QSize(width, height), stride, QVideoFrame::Format_YUV420P);
    if (frame.map(QAbstractVideoBuffer::WriteOnly)) {
        uchar *out = frame.bits();
        const int strides[3] = { stride, chromaStride, chromaStride };
        const int rows[3] = { height, chromaHeight, chromaHeight };
        const int widths[3] = { width, (width + 1) / 2, (width + 1) / 2 };
        for (int plane = 0; plane < 3; ++plane) {
            const auto *in = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            const int inStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            // Copied row by row because GStreamer's stride may differ from the one chosen here;
            // only the visible width is copied, not the padding.
            for (int row = 0; row < rows[plane]; ++row)
                std::memcpy(out + row * strides[plane], in + row * inStride, widths[plane]);
            out += strides[plane] * rows[plane];
        }
        frame.unmap();
    }
    gst_video_frame_unmap(&source);

    // Only the newest frame waits for the GUI thread; a slow scene drops, never queues.
    QMutexLocker lock(&m_frameMutex);
    m_pending = frame;
    // A call is already queued and will pick up the frame just stored.
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(this, &GstMediaStream::presentPending, Qt::QueuedConnection);
}

void GstMediaStream::presentPending()
{
    QVideoFrame frame;
    {
        QMutexLocker lock(&m_frameMutex);
        frame = m_pending;
        m_pending = QVideoFrame();
        // Cleared under the same lock that takes the frame, so a frame arriving later queues a new
        // call instead of waiting unseen.
        m_posted = false;
    }
    // Checked again, since presentation may have been turned off while the call was queued.
    if (!frame.isValid() || !m_presenting.loadRelaxed())
        return;
    // Counts frames that reach this thread, even with no surface to show them.
    ++m_frameCount;
    if (!m_surface)
        return;
    if (m_surfaceSize != frame.size() || !m_surface->isActive()) {
        if (m_surface->isActive())
            m_surface->stop();
        QVideoSurfaceFormat format(frame.size(), frame.pixelFormat());
        if (!m_surface->start(format)) {
            qDebug() << "RTCMediaStream: the video surface refused the frame format";
            return;
        }
        m_surfaceSize = frame.size();
    }
    m_surface->present(frame);
}

void GstMediaStream::deliverLevel(double peakDb, double rmsDb)
{
    // Digital silence gives minus infinity, which JSON cannot hold as a number.
    if (!std::isfinite(peakDb))
        peakDb = -100.0;
    if (!std::isfinite(rmsDb))
        rmsDb = -100.0;
    // 0 for silence (-60 dB and below) up to 1 at full scale.
    const double scaled = std::clamp((peakDb + 60.0) / 60.0, 0.0, 1.0);
    QJsonObject level { { QStringLiteral("decibels"), scaled },
                        { QStringLiteral("peak"), peakDb },
                        { QStringLiteral("rms"), rmsDb } };
    const QString json = QString::fromUtf8(QJsonDocument(level).toJson(QJsonDocument::Compact));
    QMetaObject::invokeMethod(this, [this, json] { emit audioVisualizer(json); }, Qt::QueuedConnection);
}

// Reads only the first channel's value, and gives -100 dB when the field is missing, empty or of
// another type.
static double firstChannel(const GstStructure *s, const char *field)
{
    const GValue *value = gst_structure_get_value(s, field);
    if (!value)
        return -100.0;
    // The level element still posts GValueArray lists.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (G_VALUE_HOLDS(value, g_value_array_get_type())) {
        auto *array = static_cast<GValueArray *>(g_value_get_boxed(value));
        if (array && array->n_values > 0)
            return g_value_get_double(g_value_array_get_nth(array, 0));
        return -100.0;
    }
G_GNUC_END_IGNORE_DEPRECATIONS
    if (GST_VALUE_HOLDS_LIST(value) && gst_value_list_get_size(value) > 0) {
        return g_value_get_double(gst_value_list_get_value(value, 0));
    }
    return -100.0;
}

void GstMediaStream::deliverLevelMessage(GstMessage *message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT)
        return;
    const GstStructure *s = gst_message_get_structure(message);
    // The tag must be stored as a GstMediaStream pointer, because the cast from void* adjusts
    // nothing; an element with no tag is ignored.
    auto *stream = static_cast<GstMediaStream *>(
        g_object_get_data(G_OBJECT(GST_MESSAGE_SRC(message)), "mirava-stream"));
    if (stream && s && gst_structure_has_name(s, "level"))
        stream->deliverLevel(firstChannel(s, "peak"), firstChannel(s, "rms"));
}
