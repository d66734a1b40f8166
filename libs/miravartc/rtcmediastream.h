#pragma once

#include "rtcexport.h"

#include <QMediaObject>
#include <QString>

class QMediaService;

// One media stream of the backend. Concrete classes also declare an invokable
// hasMediaSource and a readable property `id`; a QML VideoOutput shows them through their
// writable `videoSurface` property.
class MIRAVA_RTC_EXPORT RTCMediaStream : public QMediaObject
{
    Q_OBJECT
public:
    explicit RTCMediaStream(QObject *parent = nullptr, QMediaService *service = nullptr);
    ~RTCMediaStream() override;

    virtual void stop() = 0;
    virtual void start() = 0;
    virtual bool getAudioTracks() = 0;
    virtual bool getVideoTracks() = 0;
    virtual bool hasMediaSource() = 0;
    virtual void initRecord(const QString &json) = 0;
    virtual void stopRecord() = 0;

signals:
    // The current sound level: {"decibels": 0..1, ...}, raised on any thread.
    void audioVisualizer(QString json);
};
