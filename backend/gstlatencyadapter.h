#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QTimer>

typedef struct _GstElement GstElement;

// The jitter buffers of one connection, held at the configured latency on a clean path
// (what a picture costs from glass to glass) and raised when packets are lost, so that a
// retransmission asked for by NACK still arrives in time: about two round trips plus a
// margin, one round trip more each time packets are still lost at that latency, at most
// `maxMs`. It is raised as soon as the path needs a retransmission, before a packet is
// given up on. After a long calm the latency goes back down step by step, and at once to
// the base when nothing has been asked for again for a while.
//
// Once the path shows itself lossy (signs of loss a second apart or more), pictures are
// also shown at their time while the latency is raised (the video sinks sync to the
// clock, the pipeline's latency being the jitter buffers'): a packet that comes back by
// retransmission holds up its picture and those after it, and without a clock they would
// all come out at once when it arrives, to be shown as one. On a clean path, and after a
// lone glitch, nothing waits: each picture is shown as soon as it is decoded.
//
// Jitter buffers and sinks are added on GStreamer threads (rtpbin's new-jitterbuffer,
// pad-added); the checks run on the owner's (the GUI) thread, every `intervalMs`.
class GstLatencyAdapter : public QObject
{
    Q_OBJECT
public:
    struct Policy
    {
        int baseMs = 100;
        int maxMs = 600;
        int marginMs = 60;
        int calmMs = 30000;    // no loss for this long: step down
        int stepDownMs = 20;
        int settleMs = 1000;   // a latency held this long that still loses packets is too short
        int quietMs = 10000;   // nothing asked for again for this long: back to the base at once
        int confirmMs = 1000;  // signs of loss this far apart (within quietMs): pictures paced
    };
    // What the jitter buffers reported since the last check, and for how long.
    struct Observation
    {
        bool lost = false;          // packets given up on
        bool retransmitted = false; // packets asked for again (the path loses some)
        int rttMs = 0;              // the retransmission round trip, 0 unknown
        qint64 calmForMs = 0;       // since the last packet given up on
        qint64 quietForMs = 0;      // since the last packet asked for again
        qint64 heldForMs = 0;       // since the latency last changed
    };
    // The latency to use next, from the current one.
    static int nextLatency(const Policy &policy, int currentMs, const Observation &seen);

    GstLatencyAdapter(const Policy &policy, int intervalMs, QObject *parent = nullptr);
    ~GstLatencyAdapter() override;

    void setPipeline(GstElement *pipeline);         // the one the elements below are in
    void addJitterBuffer(GstElement *jitterbuffer); // any thread
    void addVideoSink(GstElement *sink);            // any thread
    void clear();                                   // after the pipeline has stopped
    int latencyMs() const { return m_latencyMs; }
    bool paced() const { return m_lossy && m_latencyMs > m_policy.baseMs; }

private:
    void check();

    const Policy m_policy;
    QTimer m_timer;
    QMutex m_mutex;
    GstElement *m_pipeline = nullptr;    // not ours: the owner clears us before freeing it
    QList<GstElement *> m_jitterBuffers; // our references
    QList<quint64> m_lost;               // num-lost of each at the last check
    QList<quint64> m_asked;              // rtx-count of each at the last check
    QList<GstElement *> m_videoSinks;    // our references
    bool m_sinkJoined = false;           // one came while pictures are paced
    int m_latencyMs;
    QElapsedTimer m_calm;
    QElapsedTimer m_quiet;
    QElapsedTimer m_spell;               // since the first sign of loss after a quiet spell
    bool m_lossy = false;                // a second sign came: pictures are paced
    QElapsedTimer m_held;
};
