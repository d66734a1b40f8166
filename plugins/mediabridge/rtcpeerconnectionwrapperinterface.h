#pragma once

#include "rtcexport.h"

#include <QObject>
#include <QString>

class QMediaObject;

// One backend peer connection. Concrete classes also declare the signals
// addStream(RTCMediaStream*), localDescription(QString) and iceCandidate(QString),
// which the core connects by name. Descriptions, candidates and constraints are JSON text.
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
};
