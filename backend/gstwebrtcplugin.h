#pragma once

#include "rtcpeerconnectionplugininterface.h"

class GstStunSelector;

// The backend's root object: creates the connections and frees each one its owner releases.
class GstWebRTCPlugin : public RTCPeerConnectionPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.mirava.RTCPeerConnectionPluginInterface/1.0")
    Q_INTERFACES(RTCPeerConnectionPluginInterface)
    Q_PROPERTY(int livePipelines READ livePipelines)
    // How long released streams are kept before they are freed, in ms.
    Q_PROPERTY(int streamGraceMs READ streamGraceMs WRITE setStreamGraceMs)
public:
    explicit GstWebRTCPlugin(QObject *parent = nullptr);
    ~GstWebRTCPlugin() override;

    RTCPeerConnectionWrapperInterface *createPeerConnection(const QString &iceServers) override;
    void releasePeerConnection(RTCPeerConnectionWrapperInterface *connection) override;

    // Connection and capture pipelines GStreamer has not finalised yet.
    int livePipelines() const;
    int streamGraceMs() const;
    void setStreamGraceMs(int ms);

private:
    void shutdown();

    GstStunSelector *m_stun;
};
