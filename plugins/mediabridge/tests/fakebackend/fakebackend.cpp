/*
 * Implements the connection that stands in for a real one in tests. Each operation appends a line
 * to the call list, and some then emit a signal with fixed content, so a test can check both
 * directions without any media.
 */
#include "fakebackend.h"

#include <QMediaObject>
#include <QVariant>

#include <thread>

FakeConnection::FakeConnection(const QString &iceServers, QObject *parent)
    : RTCPeerConnectionWrapperInterface(parent)
{
    m_calls << QStringLiteral("iceServers ") + iceServers;
}

void FakeConnection::createOffer()
{
    m_calls << QStringLiteral("createOffer");
    emit localDescription(QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0\"}"));
}

// Raised on a foreign thread, as GStreamer would.
void FakeConnection::createAnswer()
{
    m_calls << QStringLiteral("createAnswer");
    // The join means the signal has been emitted before this returns, yet a receiver on the main
    // thread gets it queued, once its event loop runs.
    std::thread([this] { emit iceCandidate(QStringLiteral("{\"candidate\":\"candidate:1\"}")); }).join();
}

void FakeConnection::getUserMedia(const QString &constraints)
{
    m_calls << QStringLiteral("getUserMedia ") + constraints;
    // The stream is a child of the connection and is deleted with it.
    emit addStream(new FakeStream(this));
}

void FakeConnection::addMediaStream(QMediaObject *stream)
{
    m_calls << QStringLiteral("addMediaStream ") + (stream ? stream->property("id").toString() : QStringLiteral("null"));
}

void FakeConnection::removeMediaStream(QMediaObject *stream)
{
    m_calls << QStringLiteral("removeMediaStream ") + (stream ? stream->property("id").toString() : QStringLiteral("null"));
}

// A failure raised on a foreign thread, as GStreamer would.
void FakeConnection::close()
{
    m_calls << QStringLiteral("close");
    std::thread([this] { emit error(QStringLiteral("{\"operation\":\"close\",\"message\":\"fake\"}")); }).join();
}
