#pragma once

// Two connections of one process through the real backend, signalled directly as two
// programs would through the server: the offerer sends its capture, the answerer
// receives. The ICE configuration is the browser's JSON text (the answerer's may differ).
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <memory>

struct ConnectionPair
{
    std::unique_ptr<RTCPeerConnection> offerer;
    std::unique_ptr<RTCPeerConnection> answerer;
    QStringList offererCandidates, answererCandidates;
    QList<QPointer<RTCMediaStream>> received; // in arrival order
    QStringList errors;

    explicit ConnectionPair(const QString &ice, const QString &answererIce = QString())
        : offerer(new RTCPeerConnection(ice))
        , answerer(new RTCPeerConnection(answererIce.isNull() ? ice : answererIce))
    {
        RTCPeerConnection *a = answerer.get();
        RTCPeerConnection *o = offerer.get();
        QObject::connect(o, &RTCPeerConnection::iceCandidate, a, [this, a](const QString &c) {
            offererCandidates << c;
            a->addIceCandidate(c);
        });
        QObject::connect(a, &RTCPeerConnection::iceCandidate, o, [this, o](const QString &c) {
            answererCandidates << c;
            o->addIceCandidate(c);
        });
        QObject::connect(o, &RTCPeerConnection::localDescription, a, [a](const QString &offer) {
            a->setRemoteDescription(offer);
            a->createAnswer();
        });
        QObject::connect(a, &RTCPeerConnection::localDescription, o, &RTCPeerConnection::setRemoteDescription);
        QObject::connect(a, &RTCPeerConnection::addStream, a, [this](RTCMediaStream *s) { received << s; });
        for (RTCPeerConnection *side : { o, a })
            QObject::connect(side, &RTCPeerConnection::error, side, [this](const QString &e) { errors << e; });
    }

    ~ConnectionPair()
    {
        offerer->close();
        answerer->close();
    }

    // A capture of the test pattern (and the tone, with `sound`) on the offering side.
    RTCMediaStream *capture(int frameRate = 15, bool sound = false, int bandwidthKbps = 300)
    {
        RTCMediaStream *stream = nullptr;
        QObject::connect(offerer.get(), &RTCPeerConnection::addStream, offerer.get(),
                         [&stream](RTCMediaStream *s) { if (!stream) stream = s; });
        offerer->getUserMedia(QStringLiteral("{\"audio\":%2,\"video\":{\"deviceId\":\"test\",\"mandatory\":"
                                             "{\"maxWidth\":320,\"maxHeight\":240,\"maxFrameRate\":%1},"
                                             "\"optional\":[{\"bandwidth\":%3}]}}").arg(frameRate).arg(sound ? "true" : "false").arg(bandwidthKbps));
        if (!QTest::qWaitFor([&stream] { return stream != nullptr; }, 5000))
            return nullptr;
        QObject::disconnect(offerer.get(), &RTCPeerConnection::addStream, offerer.get(), nullptr);
        return stream;
    }

    // The offerer sends `local` and the viewer shows it: true once `minFrames` pictures
    // have arrived on the first received stream, false after `timeoutMs`.
    bool sendUntilShown(RTCMediaStream *local, int minFrames, int timeoutMs)
    {
        if (!local)
            return false;
        offerer->addMediaStream(local);
        offerer->createOffer();
        return QTest::qWaitFor([this, minFrames] { return !received.isEmpty() && frames(received.first()) >= minFrames; },
                               timeoutMs);
    }

    static int frames(RTCMediaStream *stream) { return stream ? stream->property("frameCount").toInt() : 0; }

    // The candidate type ("host", "srflx", "relay") of each JSON candidate.
    static QStringList types(const QStringList &candidates)
    {
        QStringList kinds;
        for (const QString &json : candidates) {
            const QString text = QJsonDocument::fromJson(json.toUtf8()).object().value("candidate").toString();
            kinds << text.section(QStringLiteral(" typ "), 1).section(QLatin1Char(' '), 0, 0);
        }
        return kinds;
    }
};
