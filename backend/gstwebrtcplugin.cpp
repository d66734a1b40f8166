/*
 * Owns the connections as Qt children and gives them all one STUN selector, so a choice probed for
 * one connection serves the next. Releasing a connection closes it at once but frees it from the
 * event loop, and its received streams outlive it by the grace period. When the application quits,
 * shutdown closes what is left without freeing it.
 */
#include "gstwebrtcplugin.h"
#include "gstlocalmediastream.h"
#include "gstpeerconnection.h"
#include "gstremotemediastream.h"
#include "gstruntime.h"
#include "gststunselector.h"

#include <QCoreApplication>
#include <QTimer>

GstWebRTCPlugin::GstWebRTCPlugin(QObject *parent)
    : RTCPeerConnectionPluginInterface(parent)
    , m_stun(new GstStunSelector(GstStunSelector::timeoutFromEnvironment(), this))
{
    // Pipelines still running at exit would call into a program that is being torn down.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &GstWebRTCPlugin::shutdown);
}

void GstWebRTCPlugin::shutdown()
{
    for (GstPeerConnection *connection : findChildren<GstPeerConnection *>(QString(), Qt::FindDirectChildrenOnly))
        connection->close();
    for (GstLocalMediaStream *stream : findChildren<GstLocalMediaStream *>(QString(), Qt::FindDirectChildrenOnly))
        stream->stop();
}

GstWebRTCPlugin::~GstWebRTCPlugin() = default;

RTCPeerConnectionWrapperInterface *GstWebRTCPlugin::createPeerConnection(const QString &iceServers)
{
    return new GstPeerConnection(iceServers, m_stun, this);
}

void GstWebRTCPlugin::releasePeerConnection(RTCPeerConnectionWrapperInterface *released)
{
    auto *connection = qobject_cast<GstPeerConnection *>(released);
    // Null, a foreign type or another parent's connection is ignored.
    if (!connection || connection->parent() != this)
        return;
    connection->close();
    // Script records may still hold the streams it received for a moment.
    for (GstRemoteMediaStream *stream : connection->findChildren<GstRemoteMediaStream *>()) {
        // Moved out of the connection first, or deleting it would delete its child streams too.
        stream->setParent(this);
        // The stream is the timer's context, so nothing fires if it is destroyed earlier.
        QTimer::singleShot(GstRuntime::streamGraceMs(), stream, &QObject::deleteLater);
    }
    connection->deleteLater();
}

int GstWebRTCPlugin::livePipelines() const
{
    return GstRuntime::livePipelines();
}

int GstWebRTCPlugin::streamGraceMs() const
{
    return GstRuntime::streamGraceMs();
}

void GstWebRTCPlugin::setStreamGraceMs(int ms)
{
    GstRuntime::setStreamGraceMs(ms);
}
