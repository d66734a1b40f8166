/*
 * Forwards calls from QML to a core connection and relays the core's signals back under the same
 * names. The core exists only from componentComplete() on. Calls made before that are dropped
 * without an error, so QML code has to wait for completion before it starts an offer or adds
 * streams.
 */
#include "rtcdeclarativepeerconnection.h"
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"

RTCDeclarativePeerConnection::RTCDeclarativePeerConnection(QObject *parent)
    : QObject(parent)
{
}

RTCDeclarativePeerConnection::~RTCDeclarativePeerConnection()
{
    // The core is also a child of this object; deleting it here takes it off the child list, so
    // QObject does not delete it again.
    delete m_core;
}

void RTCDeclarativePeerConnection::classBegin()
{
}

void RTCDeclarativePeerConnection::componentComplete()
{
    // QML has assigned the initial properties by now, so m_iceServers holds the list given at
    // creation. The signals are connected before any forwarded call can reach the core.
    m_core = new RTCPeerConnection(m_iceServers, this);
    connect(m_core, &RTCPeerConnection::iceCandidate, this, &RTCDeclarativePeerConnection::iceCandidate);
    connect(m_core, &RTCPeerConnection::localDescription, this, &RTCDeclarativePeerConnection::localDescription);
    connect(m_core, &RTCPeerConnection::addStream, this, &RTCDeclarativePeerConnection::addStream);
    connect(m_core, &RTCPeerConnection::removeStream, this, &RTCDeclarativePeerConnection::removeStream);
    connect(m_core, &RTCPeerConnection::error, this, &RTCDeclarativePeerConnection::error);
}

void RTCDeclarativePeerConnection::close()
{
    if (m_core)
        m_core->close();
}

void RTCDeclarativePeerConnection::createOffer()
{
    if (m_core)
        m_core->createOffer();
}

void RTCDeclarativePeerConnection::createAnswer()
{
    if (m_core)
        m_core->createAnswer();
}

void RTCDeclarativePeerConnection::getUserMedia(QString constraints)
{
    if (m_core)
        m_core->getUserMedia(constraints);
}

void RTCDeclarativePeerConnection::addMediaStream(QMediaObject *stream)
{
    if (m_core)
        m_core->addMediaStream(stream);
}

void RTCDeclarativePeerConnection::addIceCandidate(QString iceCandidate)
{
    if (m_core)
        m_core->addIceCandidate(iceCandidate);
}

void RTCDeclarativePeerConnection::setRemoteDescription(QString remoteDescription)
{
    if (m_core)
        m_core->setRemoteDescription(remoteDescription);
}

void RTCDeclarativePeerConnection::removeMediaStream(QMediaObject *stream)
{
    if (m_core)
        m_core->removeMediaStream(stream);
}
