#pragma once

#include "rtcexport.h"

#include <QObject>
#include <QString>

class QMediaObject;
class RTCMediaStream;

// One backend peer connection. Descriptions, candidates, constraints and failures are JSON
// text. The backend may raise the signals on any thread; the core connects them with
// automatic connections, so they reach their receivers on the receivers' threads.
class MIRAVA_RTC_EXPORT RTCPeerConnectionWrapperInterface : public QObject
{
    Q_OBJECT
public:
    explicit RTCPeerConnectionWrapperInterface(QObject *parent = nullptr);
    ~RTCPeerConnectionWrapperInterface() override;

    virtual void close() = 0;
    virtual void createOffer() = 0;
    virtual void createAnswer() = 0;
    virtual void getUserMedia(const QString &constraints) = 0;
    virtual void addMediaStream(QMediaObject *stream) = 0;
    virtual void addIceCandidate(const QString &candidate) = 0;
    virtual void setRemoteDescription(const QString &description) = 0;
    // Stops sending a stream given to addMediaStream; the next offer carries it no more.
    virtual void removeMediaStream(QMediaObject *stream) = 0;

signals:
    // A capture (hasMediaSource() true) or a stream the remote side started sending.
    void addStream(RTCMediaStream *stream);
    // A received stream that the remote side no longer sends; no more pictures or sound come.
    void removeStream(RTCMediaStream *stream);
    void localDescription(QString description);
    void iceCandidate(QString candidate);
    // Something asked of the connection failed: {"operation": "...", "message": "..."}.
    void error(QString failure);
};
