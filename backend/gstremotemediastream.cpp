/*
 * Gates the sound of a received stream through the mute property of a volume element that may
 * arrive after the stream does. The playing and ended flags, kept under one mutex, decide the mute
 * value in applyMute(), which runs after each flag change.
 */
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
    applyMute();
}

// With the volume lock held.
void GstRemoteMediaStream::applyMute()
{
    if (m_volume)
        g_object_set(m_volume, "mute", !m_playing || m_ended, nullptr);
}

void GstRemoteMediaStream::end()
{
    setPresenting(false);
    QMutexLocker lock(&m_volumeMutex);
    m_ended = true;
    // Must come before the element is let go: applyMute() does nothing once m_volume is null, and
    // the branch could stay audible.
    applyMute();
    // The sound branch may go on for the next track of its m-line: hands off.
    if (m_volume)
        gst_object_unref(m_volume);
    m_volume = nullptr;
}

void GstRemoteMediaStream::stop()
{
    setPresenting(false);
    QMutexLocker lock(&m_volumeMutex);
    m_playing = false;
    applyMute();
}

void GstRemoteMediaStream::start()
{
    QMutexLocker lock(&m_volumeMutex);
    m_playing = true;
    setPresenting(!m_ended);
    applyMute();
}
