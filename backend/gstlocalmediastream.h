#pragma once

#include "gstcapturesettings.h"
#include "gstmediastream.h"
#include "gstratelimiter.h"
#include "gstsharedencoder.h"

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <memory>

typedef struct _GstElement GstElement;

// A capture (camera, screen, microphone, or the test sources in their place). Its
// pipeline feeds the preview surface and, through one encoder per track that runs while
// some connection sends the track, every connection the stream was added to. Once
// it is stopped and sent on no connection it frees itself after the streams' grace period
// (script records may still hold it for a moment), unless it is started again.
class GstLocalMediaStream : public GstMediaStream
{
    Q_OBJECT
    Q_PROPERTY(int keyframesForced READ keyframesForced)
public:
    GstLocalMediaStream(const GstCaptureSettings &spec, QObject *parent);
    ~GstLocalMediaStream() override;

    const GstCaptureSettings &spec() const { return m_spec; }
    QByteArray videoCaps() const;
    QByteArray audioCaps() const;
    QByteArray videoCapsWithoutRate() const;

    // Connections register the source element that takes this stream's RTP packets (with
    // their m-line's RTP caps and stamp, see GstSharedEncoder::setRtpStamp()); a keyframe
    // request arriving there reaches the encoder.
    void addTap(GstElement *appsrc, bool video);
    void removeTap(GstElement *appsrc);
    // Forced keyframes of the video encoder running now (0 without one).
    int keyframesForced();

    // The capture pipeline runs.
    bool isCapturing() const { return m_pipeline != nullptr; }

    Q_INVOKABLE bool hasMediaSource() override { return true; }
    Q_INVOKABLE void stop() override;
    Q_INVOKABLE void start() override;

signals:
    // The running capture failed (a device went away); raised on this object's thread.
    void failed(QString message);

private:
    void releaseWhenUnused();

    bool open();
    void closePipeline();
    GstElement *makeVideoSource();
    GstElement *makeAudioSource();
    void push(GstElement *sink, bool video);

    GstCaptureSettings m_spec;
    GstElement *m_pipeline = nullptr;
    QMutex m_tapMutex; // guards the encoders' pointers (their taps have a lock of their own)
    // Shared with the keyframe probes on the connections' sources, which hold weak ones.
    std::shared_ptr<GstSharedEncoder> m_videoEncoder;
    std::shared_ptr<GstSharedEncoder> m_audioEncoder;
    // Thins sources that cannot pace themselves (cameras); used on the streaming thread.
    GstRateLimiter m_rateLimiter { 1 };
};
