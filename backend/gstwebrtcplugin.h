#pragma once

#include "rtcpeerconnectionplugininterface.h"

#include <QTimer>

// The backend's root object: creates the connections and frees those nobody uses.
class GstWebRTCPlugin : public RTCPeerConnectionPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.mirava.RTCPeerConnectionPluginInterface/1.0")
    Q_INTERFACES(RTCPeerConnectionPluginInterface)
    Q_PROPERTY(int livePipelines READ livePipelines)
public:
    explicit GstWebRTCPlugin(QObject *parent = nullptr);
    ~GstWebRTCPlugin() override;

    RTCPeerConnectionWrapperInterface *createPeerConnection() override;

    // Frees every connection whose owner has gone (nothing is connected to it).
    Q_INVOKABLE int collect();
    // Connection and capture pipelines GStreamer has not finalised yet.
    int livePipelines() const;

private:
    void shutdown();

    QTimer m_collector;
};
