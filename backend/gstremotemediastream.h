#pragma once

#include "gstmediastream.h"

typedef struct _GstElement GstElement;

// A stream received on a connection. The connection's pipeline decodes it; this object
// shows the pictures and gates the sound (stop() mutes it, start() brings it back).
class GstRemoteMediaStream : public GstMediaStream
{
    Q_OBJECT
public:
    GstRemoteMediaStream(const QString &id, bool audio, bool video, QObject *parent);
    ~GstRemoteMediaStream() override;

    // Called on a GStreamer thread when the sound branch is built.
    void setVolumeElement(GstElement *volume);
    // The connection closed: no more pictures or sound.
    void end();

    Q_INVOKABLE bool hasMediaSource() override { return false; }
    Q_INVOKABLE void stop() override;
    Q_INVOKABLE void start() override;

private:
    void applyMute();

    QMutex m_volumeMutex;
    GstElement *m_volume = nullptr;
    bool m_playing = true; // sound plays unless stopped: audio-only streams are never started
    bool m_ended = false;
};
