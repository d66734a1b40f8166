#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>

class QMediaObject;
class RTCMediaStream;
class RTCPeerConnection;

// QML type RTCPeerConnection: the core connection, created when the QML object is complete
// with the ICE servers given at creation.
class RTCDeclarativePeerConnection : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    // The browser's ICE server list as JSON text; read once, when the object is complete.
    Q_PROPERTY(QString iceServers READ iceServers WRITE setIceServers)
public:
    explicit RTCDeclarativePeerConnection(QObject *parent = nullptr);
    ~RTCDeclarativePeerConnection() override;

    void classBegin() override;
    void componentComplete() override;

    QString iceServers() const { return m_iceServers; }
    void setIceServers(const QString &servers) { m_iceServers = servers; }

signals:
    void iceCandidate(QString event);
    void localDescription(QString event);
    void addStream(RTCMediaStream *stream);
    void removeStream(RTCMediaStream *stream);
    void error(QString failure);

public:
    Q_INVOKABLE void close();
    Q_INVOKABLE void createOffer();
    Q_INVOKABLE void createAnswer();
    Q_INVOKABLE void getUserMedia(QString constraints);
    Q_INVOKABLE void addMediaStream(QMediaObject *stream);
    Q_INVOKABLE void addIceCandidate(QString iceCandidate);
    Q_INVOKABLE void setRemoteDescription(QString remoteDescription);
    Q_INVOKABLE void removeMediaStream(QMediaObject *stream);

private:
    RTCPeerConnection *m_core = nullptr;
    QString m_iceServers = QStringLiteral("[]");
};
