#pragma once

#include "gsticeconfig.h"
#include "rtcpeerconnectionwrapperinterface.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <atomic>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
class GstLocalMediaStream;
class GstRemoteMediaStream;
class GstStunSelector;
class RTCMediaStream;

// One WebRTC connection on a webrtcbin pipeline of its own, built on first use and freed by
// close(); a later offer or remote description builds a fresh one.
//
// Threads: every operation runs on the object's own (the GUI) thread. webrtcbin signals,
// promise replies and pad-added run on GStreamer threads; they read only the fields under
// `m_mutex`, the atomic `m_generation`, and `m_pipeline`/`m_webrtc`, which are safe there
// only because close() stops the pipeline (state NULL, which joins those threads) before
// it clears them. Results go back to this thread queued, tagged with the generation they
// belong to; close() moves to a new generation, so late results of an old pipeline drop.
class GstPeerConnection : public RTCPeerConnectionWrapperInterface
{
    Q_OBJECT
public:
    // `stun` chooses the STUN server of the list (shared by every connection of the process).
    GstPeerConnection(const QString &iceServers, GstStunSelector *stun, QObject *parent);
    ~GstPeerConnection() override;

    void close() override;
    void createOffer() override;
    void createAnswer() override;
    void getUserMedia(const QString &constraints) override;
    void addMediaStream(QMediaObject *stream) override;
    void addIceCandidate(const QString &candidate) override;
    void setRemoteDescription(const QString &description) override;
    void removeMediaStream(QMediaObject *stream) override;

    // Any thread: raises error() on this object's thread unless the pipeline has changed.
    void reportFailure(const char *operation, const QString &message);

private:
    struct Sent
    {
        QPointer<GstLocalMediaStream> stream;
        QList<GstElement *> sources; // appsrc elements registered with the stream
        QList<GstPad *> sinks;       // webrtcbin request pads they feed
    };

    bool ensurePipeline();
    void configureIce();
    void addSendBranch(GstLocalMediaStream *stream, bool video, Sent *sent);
    void removeSendBranches(const Sent &sent);
    void applyCandidate(const QString &json);
    void announceRemoteStreams(const QString &sdp);

    // GStreamer threads.
    static void onIceCandidate(GstElement *webrtc, unsigned mline, char *candidate, void *data);
    static void onPadAdded(GstElement *webrtc, GstPad *pad, void *data);
    void onDescriptionCreated(const char *kind, struct _GstPromise *promise);
    void linkReceivedPad(GstPad *pad);

    const GstIceConfig m_ice;
    QPointer<GstStunSelector> m_stun;
    bool m_haveStun = false; // the pipeline has its STUN server
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    std::atomic<quint64> m_generation { 0 };
    QList<Sent> m_sent;
    QStringList m_pendingCandidates;
    bool m_remoteSet = false;

    QMutex m_mutex; // what GStreamer threads read
    QStringList m_localMids;       // the mid of each m-line of the local description
    QStringList m_remoteMids;      // ... of the remote description
    QStringList m_remoteStreamIds; // the stream each remote m-line carries
    QHash<QString, GstRemoteMediaStream *> m_remote;
    QStringList m_sendOrder; // local stream id of each sending transceiver, in order made
};
