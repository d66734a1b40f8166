#include "gstwebrtcplugin.h"
#include "gstlocalmediastream.h"
#include "gstpeerconnection.h"
#include "gstremotemediastream.h"
#include "gstruntime.h"

#include <QCoreApplication>

GstWebRTCPlugin::GstWebRTCPlugin(QObject *parent)
    : RTCPeerConnectionPluginInterface(parent)
{
    // A core connection never deletes the object it was given; once it is gone (its QML
    // object destroyed) nothing listens to our signals and the pipeline can go.
    m_collector.setInterval(1000);
    connect(&m_collector, &QTimer::timeout, this, &GstWebRTCPlugin::collect);
    // Pipelines still running at exit would call into a program that is being torn down.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &GstWebRTCPlugin::shutdown);
}

void GstWebRTCPlugin::shutdown()
{
    m_collector.stop();
    for (GstPeerConnection *connection : findChildren<GstPeerConnection *>(QString(), Qt::FindDirectChildrenOnly))
        connection->close();
    for (GstLocalMediaStream *stream : findChildren<GstLocalMediaStream *>(QString(), Qt::FindDirectChildrenOnly))
        stream->stop();
}

GstWebRTCPlugin::~GstWebRTCPlugin() = default;

RTCPeerConnectionWrapperInterface *GstWebRTCPlugin::createPeerConnection()
{
    collect();
    if (!m_collector.isActive())
        m_collector.start();
    return new GstPeerConnection(this);
}

int GstWebRTCPlugin::collect()
{
    int freed = 0;
    for (GstPeerConnection *connection : findChildren<GstPeerConnection *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (connection->isOrphaned()) {
            // Script records may still hold the streams it received for a moment.
            for (GstRemoteMediaStream *stream : connection->findChildren<GstRemoteMediaStream *>()) {
                stream->setParent(this);
                QTimer::singleShot(30000, stream, &QObject::deleteLater);
            }
            delete connection;
            ++freed;
        }
    }
    return freed;
}

int GstWebRTCPlugin::livePipelines() const
{
    return GstRuntime::livePipelines();
}
