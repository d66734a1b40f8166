/*
 * Declares a QML item that reaches its stream through guarded pointers, which turn null by
 * themselves when the stream is deleted elsewhere.
 */
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QString>

class RTCMediaStream;

// QML type RTCMediaStream: a handle on one backend stream; it does not own the stream.
class RTCDeclarativeMediaStream : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QObject *source READ source WRITE setSource)
public:
    explicit RTCDeclarativeMediaStream(QQuickItem *parent = nullptr);
    ~RTCDeclarativeMediaStream() override;

    QObject *source() const { return m_source; }
    void setSource(QObject *source);

signals:
    void audioVisualizer(QString json);

public:
    Q_INVOKABLE void stop();
    Q_INVOKABLE void start();
    Q_INVOKABLE bool hasMediaSource();
    Q_INVOKABLE bool getAudioTracks();
    Q_INVOKABLE bool getVideoTracks();
    Q_INVOKABLE void initRecord(QString json);
    Q_INVOKABLE void stopRecord();

private:
    // The object last set, whatever its type. It can differ from m_stream, which changes only when
    // a real media stream is set.
    QPointer<QObject> m_source;
    QPointer<RTCMediaStream> m_stream;
};
