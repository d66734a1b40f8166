#pragma once

// A UDP relay that impairs what it forwards, as a lossy or narrow path would: it listens
// on a port of its own and forwards every datagram to the target (a TURN server), through
// one socket per client so that the target tells the clients apart, and sends the
// answers back. Both directions lose datagrams at random, wait a fixed delay and, with a
// rate limit, queue behind each other like a router's buffer (tail drop past it). It
// runs on a thread of its own, so the program's event loop does not time its packets.
#include <QHostAddress>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVector>

#include <atomic>

class UdpImpairment : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        double loss = 0;      // 0..1, each datagram on its own
        int delayMs = 0;      // added to each direction
        int rateKbps = 0;     // 0: no limit
        int queueMs = 250;    // what the limited path holds before it drops
    };

    UdpImpairment(const QHostAddress &address, const QHostAddress &target, quint16 targetPort);
    ~UdpImpairment() override;

    quint16 port() const { return m_port; }
    void setSettings(const Settings &settings);
    Settings settings() const;

    // How long each datagram towards the target waited in the limited link's queue (ms),
    // and the bytes it has taken there, since the last call.
    QVector<int> takeQueueDelays();
    qint64 takeUpstreamBytes();

    std::atomic<qint64> forwarded { 0 };
    std::atomic<qint64> dropped { 0 };   // by loss
    std::atomic<qint64> overflowed { 0 }; // by the rate limit's queue

private:
    class Worker;
    QThread m_thread;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    Settings m_settings;
    QVector<int> m_queueDelays;
    qint64 m_upstreamBytes = 0;
    friend class Worker;
};
