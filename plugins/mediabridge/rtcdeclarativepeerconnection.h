#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>

class QMediaObject;
class RTCMediaStream;
class RTCPeerConnection;

// QML type RTCPeerConnection: the core connection, created when the QML object is complete.
class RTCDeclarativePeerConnection : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit RTCDeclarativePeerConnection(QObject *parent = nullptr);
    ~RTCDeclarativePeerConnection() override;

    void classBegin() override;
    void componentComplete() override;

signals:
    void iceCandidate(QString event);
    void localDescription(QString event);
    void addStream(RTCMediaStream *stream);

public:
    Q_INVOKABLE void close();
    Q_INVOKABLE void createOffer();
    Q_INVOKABLE void createAnswer();
    Q_INVOKABLE void getUserMedia(QString constraints);
    Q_INVOKABLE void addMediaStream(QMediaObject *stream);
    Q_INVOKABLE void addIceCandidate(QString iceCandidate);
    Q_INVOKABLE void setRemoteDescription(QString remoteDescription);

private:
    RTCPeerConnection *m_core = nullptr;
};
