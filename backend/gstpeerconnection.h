#pragma once

#include "gstfecadapter.h"
#include "gsticeconfig.h"
#include "gstlatencyadapter.h"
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
        QList<int> slotIndexes;           // the send slot each of them feeds
    };
    // One sending transceiver (one m-line) and the request pad that feeds it. A removed
    // track leaves its slot free, and the next track of the same kind takes it over, as a
    // browser's addTrack takes a transceiver whose sender has stopped: the offer keeps
    // its size however often a camera is switched on and off. As in a browser the sender
    // keeps its SSRC and its sequence numbers go on (webrtcbin holds the pad to the caps
    // it first saw); the receiver learns of the new track from the m-line's msid.
    struct SendSlot
    {
        GstPad *pad = nullptr; // our reference from the request
        bool video = false;
        bool free = false;
        int payload = 0;
        quint32 ssrc = 0;
        int nextSeqnum = -1; // where the next track's packets go on, as one RTP stream
    };

    // The dynamic payload types 96..127 are shared by one connection's sending m-lines:
    // each track's own (from 127 down) and those webrtcbin picks for loss recovery (from
    // 96 up): RTX for every m-line, RED, ULPFEC and RTX for RED on video. A slot that does
    // not fit is refused; four cameras or screens with sound fit.
    static int payloadTypesOf(bool video) { return video ? 5 : 2; }
    static constexpr int payloadTypes = 32;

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
    GstLatencyAdapter m_latency; // the receiving jitter buffers' latency
    GstFecAdapter m_fec;         // the sending video's forward error correction
    bool m_haveStun = false; // the pipeline has its STUN server
    GstElement *m_pipeline = nullptr;
    GstElement *m_webrtc = nullptr;
    std::atomic<quint64> m_generation { 0 };
    // Some m-line receives media: the session's reports then carry our NACKs and keyframe
    // requests and go out promptly (read on the streaming threads).
    std::atomic<bool> m_receivesMedia { false };
    QList<Sent> m_sent;
    QList<SendSlot> m_slots; // in the order made, which is the order of our m-lines
    QStringList m_pendingCandidates;
    bool m_remoteSet = false;

    // One receiving branch (built at pad-added) and the m-line it decodes. What it
    // decodes goes to the stream that m-line names in the latest remote description, so
    // an m-line the remote side reuses for a new track feeds the new stream.
    struct Receiver
    {
        GstPeerConnection *owner = nullptr;
        int mline = -1;
        QString fallback;              // the stream chosen at pad-added when the m-line names none we know
        GstElement *level = nullptr;   // sound branches: tagged with their stream
        GstElement *volume = nullptr;  // ... and gated by it
    };
    // With m_mutex held: the stream a receiver feeds now, or null (the m-line carries none).
    GstRemoteMediaStream *streamOf(const Receiver *receiver) const;
    void rebindReceivers(); // with m_mutex held, after the remote description changed

    QMutex m_mutex; // what GStreamer threads read
    QList<Receiver *> m_receivers; // freed by close(), after the pipeline has stopped
    QStringList m_localMids;       // the mid of each m-line of the local description
    QStringList m_remoteMids;      // ... of the remote description
    QStringList m_remoteStreamIds; // the stream each remote m-line carries
    QHash<QString, GstRemoteMediaStream *> m_remote;
    QStringList m_sendOrder; // local stream id each send slot carries (or last carried)
};
