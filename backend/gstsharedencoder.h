#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>

typedef struct _GstBuffer GstBuffer;
typedef struct _GstElement GstElement;

// One capture track encoded once for every connection that sends it. The capture pushes
// raw frames in; each encoded frame is handed to every connection's source element
// (an appsrc with the encoded caps), where the connection's own payloader gives it the
// payload type, SSRC and sequence numbers of its m-line. So a broadcaster's cost follows
// the picture, not the audience, and what a receiver sees is what a per-connection
// encoder would have sent.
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

    void push(GstBuffer *raw); // does not take the buffer
    void addTap(GstElement *appsrc);
    bool removeTap(GstElement *appsrc); // true when it was a tap
    bool hasTaps();
    void requestKeyframe();

    // Forced keyframes so far (for tests and benchmarks).
    int keyframesForced() const { return m_forced.load(); }

    // MIRAVA_MIN_KEYFRAME_INTERVAL_MS, else 1000.
    static int defaultMinKeyframeIntervalMs();

private:
    struct Tap
    {
        GstElement *source = nullptr; // our reference
        bool waitingForKeyframe = true;
    };
    void deliver(GstBuffer *encoded);
    void forceKeyframeIfDue();

    const bool m_video;
    const qint64 m_minIntervalNs;
    GstElement *m_pipeline = nullptr;
    GstElement *m_source = nullptr;  // the pipeline holds it
    GstElement *m_encoder = nullptr; // the pipeline holds it
    QMutex m_mutex;
    QList<Tap> m_taps;
    std::atomic<bool> m_keyframeWanted { false };
    std::atomic<qint64> m_lastForcedNs { -1 };
    std::atomic<int> m_forced { 0 };
};
