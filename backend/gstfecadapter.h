#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

typedef struct _GstElement GstElement;
typedef struct _GstWebRTCRTPTransceiver GstWebRTCRTPTransceiver;

// Forward error correction on a connection's sending video, only while its receiver loses
// packets: FEC (ULPFEC in RED, negotiated on every video m-line) repairs a loss where it
// lands, without the round trip a retransmission takes, which a browser's playout does not
// always wait for. It costs rate and CPU, so a clean path carries none: the share is
// `maxPercentage` from the first retransmission the receiver asks for (NACKs reaching
// the RTX sender) until it has asked for none for `quietMs`.
//
// Everything runs on the owner's (the GUI) thread, every `intervalMs`.
class GstFecAdapter : public QObject
{
    Q_OBJECT
public:
    // The share to send next: `maxPercentage` while retransmissions are asked for, none
    // after `quietMs` without.
    static int nextPercentage(int maxPercentage, int currentPercentage, bool asked, qint64 quietForMs, int quietMs)
    {
        if (asked)
            return maxPercentage;
        return quietForMs >= quietMs ? 0 : currentPercentage;
    }

    GstFecAdapter(int maxPercentage, int quietMs, int intervalMs, QObject *parent = nullptr);
    ~GstFecAdapter() override;

    void setWebrtc(GstElement *webrtc);                        // where the RTX senders are
    void addTransceiver(GstWebRTCRTPTransceiver *transceiver); // a sending video m-line
    void clear();                                              // after the pipeline has stopped
    int percentage() const { return m_percentage; }

private:
    void check();

    const int m_max;
    const int m_quietMs;
    QTimer m_timer;
    GstElement *m_webrtc = nullptr;                 // our reference
    QList<GstWebRTCRTPTransceiver *> m_transceivers; // our references
    quint64 m_requests = 0;
    int m_percentage = 0;
    QElapsedTimer m_quiet;
};
