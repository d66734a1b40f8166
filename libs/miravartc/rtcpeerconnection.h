#pragma once

#include "rtcexport.h"
#include "rtcpeerconnectionplugininterface.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QMediaObject;
class RTCMediaStream;
class RTCPeerConnectionWrapperInterface;

// One WebRTC peer connection: finds the backend and forwards every operation to the
// connection object the backend creates for it, which it hands back when destroyed.
// Without a backend every slot does nothing.
class MIRAVA_RTC_EXPORT RTCPeerConnection : public QObject
{
    Q_OBJECT
public:
    explicit RTCPeerConnection(QObject *parent = nullptr);
    // `iceServers`: the browser's ICE server list as JSON text.
    explicit RTCPeerConnection(const QString &iceServers, QObject *parent = nullptr);
    ~RTCPeerConnection() override;

    RTCPeerConnectionPluginInterface *pluginInterface() const { return m_pluginInterface; }
    RTCPeerConnectionWrapperInterface *connectionObject() const;

    // The backend search, in order: Qt's plugins directory, then every library path.
    static QStringList backendDirectories();

signals:
    void iceCandidate(QString event);
    void localDescription(QString event);
    void addStream(RTCMediaStream *stream);
    void removeStream(RTCMediaStream *stream);
    void error(QString failure);

public slots:
    void close();
    void createOffer();
    void createAnswer();
    void getUserMedia(QString constraints);
    void addMediaStream(QMediaObject *stream);
    void addIceCandidate(QString iceCandidate);
    void setRemoteDescription(QString remoteDescription);
    void removeMediaStream(QMediaObject *stream);

private:
    QPointer<RTCPeerConnectionPluginInterface> m_pluginInterface;
    // Guarded: the backend decides when a released connection object goes away.
    QPointer<RTCPeerConnectionWrapperInterface> m_connection;
};
