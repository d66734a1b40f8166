/*
 * Relays one peer connection between its user and a backend object. Construction finds the
 * backend, asks it for a connection object and ties that object's signals to the ones of the same
 * name here. The slots pass their arguments straight on and return nothing; results and failures
 * arrive as signals.
 */
#include "rtcpeerconnection.h"
#include "rtcbackendsearch.h"
#include "rtcmediastream.h"
#include "rtcpeerconnectionplugininterface.h"
#include "rtcpeerconnectionwrapperinterface.h"

#include <QDebug>

static void registerStreamTypes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A queued signal needs its argument types registered by name. Without this, a stream signal
    // raised on another thread could not be delivered, so it is done before the signals are
    // connected.
    qRegisterMetaType<RTCMediaStream *>("RTCMediaStream*");
    qRegisterMetaType<QMediaObject *>("QMediaObject*");
}

RTCPeerConnection::RTCPeerConnection(QObject *parent)
    : RTCPeerConnection(QStringLiteral("[]"), parent)
{
}

RTCPeerConnection::RTCPeerConnection(const QString &iceServers, QObject *parent)
    : QObject(parent)
{
    registerStreamTypes();
    m_pluginInterface = RTCBackendSearch::find();
    // Having no backend is not fatal: the object stays usable, with connectionObject() returning
    // null.
    if (!m_pluginInterface) {
        qDebug() << "Unsupported plugin given to load: RTCPeerConnectionPluginInterface";
        return;
    }
    m_connection = m_pluginInterface->createPeerConnection(iceServers);
    if (!m_connection)
        return;
    using Wrapper = RTCPeerConnectionWrapperInterface;
    connect(m_connection, &Wrapper::addStream, this, &RTCPeerConnection::addStream);
    connect(m_connection, &Wrapper::removeStream, this, &RTCPeerConnection::removeStream);
    connect(m_connection, &Wrapper::localDescription, this, &RTCPeerConnection::localDescription);
    connect(m_connection, &Wrapper::iceCandidate, this, &RTCPeerConnection::iceCandidate);
    connect(m_connection, &Wrapper::error, this, &RTCPeerConnection::error);
}

RTCPeerConnection::~RTCPeerConnection()
{
    // Both pointers clear themselves when their object is destroyed, so nothing is handed back if
    // either the connection or the backend went first.
    if (m_connection && m_pluginInterface) {
        // The backend may keep the released object alive for a while, so its signals are cut off
        // before the release and not after.
        m_connection->disconnect(this);
        m_pluginInterface->releasePeerConnection(m_connection);
    }
}

RTCPeerConnectionWrapperInterface *RTCPeerConnection::connectionObject() const
{
    return m_connection.data();
}

QStringList RTCPeerConnection::backendDirectories()
{
    return RTCBackendSearch::directories();
}

void RTCPeerConnection::close()
{
    if (m_connection)
        m_connection->close();
}

void RTCPeerConnection::createOffer()
{
    if (m_connection)
        m_connection->createOffer();
}

void RTCPeerConnection::createAnswer()
{
    if (m_connection)
        m_connection->createAnswer();
}

void RTCPeerConnection::getUserMedia(QString constraints)
{
    if (m_connection)
        m_connection->getUserMedia(constraints);
}

void RTCPeerConnection::addMediaStream(QMediaObject *stream)
{
    if (m_connection)
        m_connection->addMediaStream(stream);
}

void RTCPeerConnection::addIceCandidate(QString iceCandidate)
{
    if (m_connection)
        m_connection->addIceCandidate(iceCandidate);
}

void RTCPeerConnection::setRemoteDescription(QString remoteDescription)
{
    if (m_connection)
        m_connection->setRemoteDescription(remoteDescription);
}

void RTCPeerConnection::removeMediaStream(QMediaObject *stream)
{
    if (m_connection)
        m_connection->removeMediaStream(stream);
}
