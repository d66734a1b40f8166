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
// margin, at most `maxMs`. After a long calm the latency goes back down step by step.
//
// Jitter buffers are added on GStreamer threads (rtpbin's new-jitterbuffer); the checks
// run on the owner's (the GUI) thread, every `intervalMs`.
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
    };
    // The latency to use next, from the current one, whether packets were lost since the
    // last check, the measured retransmission round trip (ms, 0 unknown) and how long
    // there has been no loss.
    static int nextLatency(const Policy &policy, int currentMs, bool lost, int rttMs, qint64 calmForMs);

    GstLatencyAdapter(const Policy &policy, int intervalMs, QObject *parent = nullptr);
    ~GstLatencyAdapter() override;

    void addJitterBuffer(GstElement *jitterbuffer); // any thread
    void clear();                                   // after the pipeline has stopped
    int latencyMs() const { return m_latencyMs; }

private:
    void check();

    const Policy m_policy;
    QTimer m_timer;
    QMutex m_mutex;
    QList<GstElement *> m_jitterBuffers; // our references
    QList<quint64> m_lost;               // num-lost of each at the last check
    int m_latencyMs;
    QElapsedTimer m_calm;
};
