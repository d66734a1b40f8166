#pragma once

#include "rtcmediastream.h"

#include <QAbstractVideoSurface>
#include <QAtomicInt>
#include <QMutex>
#include <QPointer>
#include <QVideoFrame>

typedef struct _GstSample GstSample;
typedef struct _GstMessage GstMessage;

// What local and received streams share: the id, the route to a VideoOutput (its
// `videoSurface`), frame hand-over from GStreamer threads and audio levels.
class GstMediaStream : public RTCMediaStream
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QAbstractVideoSurface *videoSurface READ videoSurface WRITE setVideoSurface)
    Q_PROPERTY(int frameCount READ frameCount)
public:
    GstMediaStream(const QString &id, bool audio, bool video, QObject *parent);
    ~GstMediaStream() override;

    QString id() const { return m_id; }
    QAbstractVideoSurface *videoSurface() const { return m_surface; }
    void setVideoSurface(QAbstractVideoSurface *surface);
    int frameCount() const { return m_frameCount; }

    Q_INVOKABLE bool getAudioTracks() override { return m_audio; }
    Q_INVOKABLE bool getVideoTracks() override { return m_video; }
    Q_INVOKABLE void initRecord(const QString &json) override;
    Q_INVOKABLE void stopRecord() override;

    // Called on GStreamer threads.
    void deliverVideoSample(GstSample *sample);
    void deliverLevel(double peakDb, double rmsDb);
    // A level element's bus message, handed to the stream tagged on the element.
    static void deliverLevelMessage(GstMessage *message);

protected:
    void setPresenting(bool on) { m_presenting.storeRelaxed(on ? 1 : 0); }
    void presentPending();

private:
    const QString m_id;
    const bool m_audio;
    const bool m_video;
    QPointer<QAbstractVideoSurface> m_surface;
    QSize m_surfaceSize;
    QAtomicInt m_presenting { 1 };
    QMutex m_frameMutex;
    QVideoFrame m_pending;
    bool m_posted = false;
    int m_frameCount = 0;
};
