#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <QMutex>

#include <atomic>

typedef struct _GstBuffer GstBuffer;
typedef struct _GstBufferList GstBufferList;
typedef struct _GstElement GstElement;

// One capture track encoded and packed into RTP once for every connection that sends it.
// The capture pushes raw frames in; the packets of each encoded frame are handed, as one
// list, to every connection's source element (an appsrc with its m-line's RTP caps), each
// copy stamped with that m-line's payload type, SSRC and sequence numbers (see
// setRtpStamp()): the packets' payload is shared, only their 12-byte headers are the
// connection's. So a broadcaster's cost follows the picture, not the audience, and what
// a receiver sees is what a per-connection encoder and payloader would have sent. A
// connection takes or skips whole frames; its sequence numbers stay contiguous over the
// frames it takes.
//
// Keyframes: a connection that joins receives nothing until the next keyframe (a delta
// frame it cannot decode would only make its receiver ask again) and asks for one; a
// receiver's request (PLI/FIR, which reaches the connection's source as an upstream
// force-key-unit event) is forwarded with requestKeyframe(). Every request is answered,
// but at most once per `minKeyframeIntervalMs` per stream: a viewer that keeps asking
// must not make every viewer's picture heavy. A request inside the interval waits for
// its end and is answered then, together with every other request made meanwhile.
//
// Threads: push() runs on the capture's streaming thread, the encoded frames go out on
// the encoder's; addTap()/removeTap() on the owner's thread; requestKeyframe() on any.
// The tap list is under `m_mutex`, which no one holds while the pipeline changes state.
class GstSharedEncoder
{
public:
    // `rawCaps` are the caps of the pushed frames; `video` picks VP8 (at `bitrateKbps`,
    // a keyframe at least every `keyframeDistance` frames) or Opus.
    GstSharedEncoder(bool video, const QByteArray &rawCaps, int bitrateKbps, int keyframeDistance,
                     int minKeyframeIntervalMs = defaultMinKeyframeIntervalMs());
    ~GstSharedEncoder();

    bool isRunning() const { return m_pipeline != nullptr; }

    // What a connection's source stamps on the packets it is handed: its m-line's payload
    // type and SSRC, and the sequence number of its first packet. Set before the source is
    // added as a tap; the source keeps it.
    static void setRtpStamp(GstElement *appsrc, int payloadType, quint32 ssrc, quint16 firstSeqnum);
    // The sequence number the source's next packet would have had (once it is no tap).
    static quint16 nextRtpSeqnum(GstElement *appsrc);

    void push(GstBuffer *raw); // does not take the buffer
    void addTap(GstElement *appsrc);
    bool removeTap(GstElement *appsrc); // true when it was a tap
    bool hasTaps();
    void requestKeyframe();

    // Forced keyframes so far (for tests and benchmarks).
    int keyframesForced() const { return m_forced.load(); }

    // MIRAVA_MIN_KEYFRAME_INTERVAL_MS, else 1000.
    static int defaultMinKeyframeIntervalMs();
    // The sound in one packet: MIRAVA_OPUS_FRAME_MS (10, 20, 40 or 60), else 60. Every
    // packet costs each connection its way through the RTP session, SRTP and the socket,
    // so a broadcaster's sound costs a third of what 20 ms packets cost per viewer, for
    // 40 ms more delay, which the receiver's jitter buffer dwarfs.
    static int opusFrameMs();

private:
    struct Stamp;
    struct Tap
    {
        GstElement *source = nullptr; // our reference
        Stamp *stamp = nullptr;        // the source's
        bool waitingForKeyframe = true;
    };
    void deliver(GstBufferList *packets);
    void forceKeyframeIfDue();

    const bool m_video;
    const qint64 m_minIntervalNs;
    GstElement *m_pipeline = nullptr;
    GstElement *m_source = nullptr;  // the pipeline holds it
    GstElement *m_encoder = nullptr; // the pipeline holds it
    QMutex m_mutex;
    QList<Tap> m_taps;
    std::atomic<bool> m_packingKeyframe { false }; // the frame the payloader packs now
    std::atomic<bool> m_keyframeWanted { false };
    std::atomic<qint64> m_lastForcedNs { -1 };
    std::atomic<int> m_forced { 0 };
};
