/*
 * Passes calls from QML on to the backend stream last accepted by setSource() and relays that
 * stream's audio levels. Without a stream, commands do nothing and queries return false. A null or
 * unsuitable source changes what source() returns but leaves the earlier stream in use.
 */
#include "rtcdeclarativemediastream.h"
#include "rtcmediastream.h"

RTCDeclarativeMediaStream::RTCDeclarativeMediaStream(QQuickItem *parent)
    : QQuickItem(parent)
{
}

RTCDeclarativeMediaStream::~RTCDeclarativeMediaStream()
{
    // The stream is stopped but not deleted, so anyone else using it sees it stop when this item
    // goes away.
    if (m_stream)
        m_stream->stop();
    m_stream.clear();
    m_source.clear();
}

void RTCDeclarativeMediaStream::setSource(QObject *source)
{
    if (source == m_source)
        return;
    m_source = source;
    if (!source)
        return; // operations keep acting on the previous stream
    auto *stream = qobject_cast<RTCMediaStream *>(source);
    if (!stream) {
        qDebug() << "RTCMediaStream: source is not a media stream";
        return;
    }
    // Levels of a stream this item no longer shows would be attributed to the new one.
    if (m_stream && m_stream != stream)
        disconnect(m_stream, &RTCMediaStream::audioVisualizer, this, &RTCDeclarativeMediaStream::audioVisualizer);
    m_stream = stream;
    // Setting A, then null, then A again gets here twice with the same stream; the unique
    // connection keeps each level report from arriving twice.
    connect(stream, &RTCMediaStream::audioVisualizer, this, &RTCDeclarativeMediaStream::audioVisualizer,
            Qt::UniqueConnection);
}

void RTCDeclarativeMediaStream::stop()
{
    if (m_stream)
        m_stream->stop();
}

void RTCDeclarativeMediaStream::start()
{
    if (m_stream)
        m_stream->start();
}

bool RTCDeclarativeMediaStream::hasMediaSource()
{
    return m_stream ? m_stream->hasMediaSource() : false;
}

bool RTCDeclarativeMediaStream::getAudioTracks()
{
    return m_stream ? m_stream->getAudioTracks() : false;
}

bool RTCDeclarativeMediaStream::getVideoTracks()
{
    return m_stream ? m_stream->getVideoTracks() : false;
}

void RTCDeclarativeMediaStream::initRecord(QString json)
{
    if (m_stream)
        m_stream->initRecord(json);
}

void RTCDeclarativeMediaStream::stopRecord()
{
    if (m_stream)
        m_stream->stopRecord();
}
