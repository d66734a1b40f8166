/*
 * Declares a small plugin whose root object creates recording connections, which in turn create
 * streams with fixed answers. Tests read the results through Qt properties, by name, so they need
 * not link to these classes. The stream counts its starts and stops, while the connection keeps
 * its calls as text in the order they came.
 */
#pragma once

#include "rtcmediastream.h"
#include "rtcpeerconnectionplugininterface.h"
#include "rtcpeerconnectionwrapperinterface.h"

#include <QStringList>
#include <QVariant>

// A second backend for the search-order and boundary tests: it records what reaches it
// (the `calls` property) and answers with signals, some from a thread of its own.
class FakeStream : public RTCMediaStream
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(int starts MEMBER m_starts)
    Q_PROPERTY(int stops MEMBER m_stops)
public:
    using RTCMediaStream::RTCMediaStream;
    QString id() const { return QStringLiteral("fake-stream"); }
    void stop() override { ++m_stops; }
    void start() override { ++m_starts; }
    // Together with getVideoTracks() this presents a stream that has audio and no picture.
    bool getAudioTracks() override { return true; }
    bool getVideoTracks() override { return false; }
    Q_INVOKABLE bool hasMediaSource() override { return true; }
    void initRecord(const QString &) override {}
    void stopRecord() override {}
    // Invokable, so a test can raise the level signal by name with whatever JSON it wants to see
    // delivered.
    Q_INVOKABLE void emitLevel(const QString &json) { emit audioVisualizer(json); }

private:
    int m_starts = 0;
    int m_stops = 0;
};

class FakeConnection : public RTCPeerConnectionWrapperInterface
{
    Q_OBJECT
    Q_PROPERTY(QStringList calls MEMBER m_calls)
public:
    FakeConnection(const QString &iceServers, QObject *parent);
    void close() override;
    void createOffer() override;
    void createAnswer() override;
    void getUserMedia(const QString &constraints) override;
    void addMediaStream(QMediaObject *stream) override;
    // Recorded as the operation's name, a space and the argument unchanged, so a test can compare
    // the whole line.
    void addIceCandidate(const QString &candidate) override { m_calls << QStringLiteral("addIceCandidate ") + candidate; }
    void setRemoteDescription(const QString &description) override { m_calls << QStringLiteral("setRemoteDescription ") + description; }
    void removeMediaStream(QMediaObject *stream) override;

private:
    QStringList m_calls;
};

class FakeBackend : public RTCPeerConnectionPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "com.mirava.RTCPeerConnectionPluginInterface/1.0")
    Q_INTERFACES(RTCPeerConnectionPluginInterface)
public:
    RTCPeerConnectionWrapperInterface *createPeerConnection(const QString &iceServers) override
    {
        // The backend is the parent, so a connection nobody deletes lives as long as the plugin's
        // root object.
        return new FakeConnection(iceServers, this);
    }
    // Kept, so a test can read what reached a connection after its owner went away.
    void releasePeerConnection(RTCPeerConnectionWrapperInterface *connection) override
    {
        // No class here declares this property, so Qt stores it as a dynamic one on the
        // connection, readable by name.
        connection->setProperty("released", true);
    }
};
