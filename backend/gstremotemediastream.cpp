#include "gstremotemediastream.h"

#include <QMutexLocker>

#include <gst/gst.h>

GstRemoteMediaStream::GstRemoteMediaStream(const QString &id, bool audio, bool video, QObject *parent)
    : GstMediaStream(id, audio, video, parent)
{
}

GstRemoteMediaStream::~GstRemoteMediaStream()
{
    QMutexLocker lock(&m_volumeMutex);
    if (m_volume)
        gst_object_unref(m_volume);
}

void GstRemoteMediaStream::setVolumeElement(GstElement *volume)
{
    QMutexLocker lock(&m_volumeMutex);
    if (m_volume)
        gst_object_unref(m_volume);
    m_volume = GST_ELEMENT(gst_object_ref(volume));
    g_object_set(m_volume, "mute", !m_playing || m_ended, nullptr);
}

void GstRemoteMediaStream::applyMute()
{
    QMutexLocker lock(&m_volumeMutex);
    if (m_volume)
        g_object_set(m_volume, "mute", !m_playing || m_ended, nullptr);
}

void GstRemoteMediaStream::end()
{
    m_ended = true;
    setPresenting(false);
    applyMute();
}

void GstRemoteMediaStream::stop()
{
    m_playing = false;
    setPresenting(false);
    applyMute();
}

void GstRemoteMediaStream::start()
{
    m_playing = true;
    setPresenting(!m_ended);
    applyMute();
}
