/*
 * Relays UDP datagrams on a worker thread, with random loss, a rate limit and a fixed delay. Each
 * arriving datagram passes through submit(), which drops it or queues it with a release time; one
 * timer, set by schedule() for the earliest release, then lets release() send what is due. The
 * sockets, queues and timer belong to the worker thread. Settings, queue delays and the byte count
 * are shared with the owner under its mutex, and the totals are atomics.
 */
#include "udpimpairment.h"

#include <QElapsedTimer>
#include <QHash>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTimer>
#include <QUdpSocket>

#include <deque>

class UdpImpairment::Worker : public QObject
{
public:
    struct Packet
    {
        // Measured on m_clock, like busyUntilNs.
        qint64 releaseNs;
        QUdpSocket *socket;
        QByteArray data;
        QHostAddress to;
        quint16 port;
    };
    // One direction of the path: its own queue and rate.
    struct Direction
    {
        std::deque<Packet> queue;
        qint64 busyUntilNs = 0; // when the limited link has sent what it holds
    };

    Worker(UdpImpairment *owner, const QHostAddress &address, const QHostAddress &target, quint16 targetPort)
        : m_owner(owner), m_address(address), m_target(target), m_targetPort(targetPort)
    {
    }

    // Has to run on the worker's thread, because the sockets and the timer created here belong to
    // the thread that creates them.
    quint16 start()
    {
        m_clock.start();
        m_listen = new QUdpSocket(this);
        m_listen->bind(m_address, 0);
        connect(m_listen, &QUdpSocket::readyRead, this, [this] {
            // Reads until nothing is pending, since one readyRead may stand for several datagrams.
            while (m_listen->hasPendingDatagrams()) {
                const QNetworkDatagram datagram = m_listen->receiveDatagram();
                const QString client = datagram.senderAddress().toString() + QLatin1Char(':')
                    + QString::number(datagram.senderPort());
                QUdpSocket *upstream = m_upstream.value(client);
                if (!upstream) {
                    upstream = new QUdpSocket(this);
                    upstream->bind(m_address, 0);
                    const QHostAddress from = datagram.senderAddress();
                    const quint16 fromPort = quint16(datagram.senderPort());
                    // The client's address is captured by value, so answers on this socket find
                    // their way back through m_listen after the datagram is gone.
                    connect(upstream, &QUdpSocket::readyRead, this, [this, upstream, from, fromPort] {
                        while (upstream->hasPendingDatagrams())
                            submit(&m_down, m_listen, upstream->receiveDatagram().data(), from, fromPort);
                    });
                    m_upstream.insert(client, upstream);
                }
                submit(&m_up, upstream, datagram.data(), m_target, m_targetPort);
            }
        });
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &Worker::release);
        return m_listen->localPort();
    }

private:
    // Loss is decided first, so a lost datagram takes no link time; then comes the rate limit,
    // then the fixed delay.
    void submit(Direction *direction, QUdpSocket *socket, const QByteArray &data, const QHostAddress &to, quint16 port)
    {
        const Settings settings = m_owner->settings();
        if (settings.loss > 0 && QRandomGenerator::global()->generateDouble() < settings.loss) {
            ++m_owner->dropped;
            return;
        }
        const qint64 now = m_clock.nsecsElapsed();
        qint64 leaves = now;
        if (settings.rateKbps > 0) {
            const qint64 start = std::max(now, direction->busyUntilNs);
            // Tail drop: a datagram that would wait longer than queueMs is discarded before
            // busyUntilNs moves, so it uses no capacity. A wait of exactly queueMs is still
            // accepted.
            if (start - now > qint64(settings.queueMs) * 1000000) {
                ++m_owner->overflowed;
                return;
            }
            // Bits times 1000000 over kbit/s gives nanoseconds. At 1000 kbit/s, 1222 bytes of data
            // plus 28 make 10000 bits, which hold the link for 10 ms.
            direction->busyUntilNs = start + qint64(data.size() + 28) * 8 * 1000000 / settings.rateKbps;
            leaves = direction->busyUntilNs;
        }
        // The delay recorded includes the datagram's own sending time but not delayMs, and is 0
        // without a limit. Bytes count the payload of accepted datagrams only.
        if (direction == &m_up) {
            QMutexLocker lock(&m_owner->m_mutex);
            m_owner->m_queueDelays.append(int((leaves - now) / 1000000));
            m_owner->m_upstreamBytes += data.size();
        }
        // The queue stays in arrival order. If delayMs is lowered midway, newer packets wait
        // behind older ones with later release times, as release() looks only at the front.
        direction->queue.push_back(Packet { leaves + qint64(settings.delayMs) * 1000000, socket, data, to, port });
        schedule();
    }

    void release()
    {
        const qint64 now = m_clock.nsecsElapsed();
        for (Direction *direction : { &m_up, &m_down }) {
            while (!direction->queue.empty() && direction->queue.front().releaseNs <= now) {
                // A reference into the queue, so the packet is popped only after its last use.
                const Packet &packet = direction->queue.front();
                packet.socket->writeDatagram(packet.data, packet.to, packet.port);
                ++m_owner->forwarded;
                direction->queue.pop_front();
            }
        }
        schedule();
    }

    void schedule()
    {
        qint64 next = -1;
        for (Direction *direction : { &m_up, &m_down })
            if (!direction->queue.empty() && (next < 0 || direction->queue.front().releaseNs < next))
                next = direction->queue.front().releaseNs;
        if (next < 0)
            return;
        // Rounded up, so the timer does not aim before the release: 1.2 ms left becomes 2 ms. An
        // overdue packet gives 0.
        const qint64 waitMs = std::max<qint64>(0, (next - m_clock.nsecsElapsed() + 999999) / 1000000);
        // A running timer is restarted only to fire sooner. Firing early does no harm, as
        // release() sends only what is due and schedules again.
        if (!m_timer->isActive() || m_timer->remainingTime() > waitMs)
            m_timer->start(int(waitMs));
    }

    UdpImpairment *m_owner;
    const QHostAddress m_address;
    const QHostAddress m_target;
    const quint16 m_targetPort;
    QElapsedTimer m_clock;
    QUdpSocket *m_listen = nullptr;
    QHash<QString, QUdpSocket *> m_upstream;
    QTimer *m_timer = nullptr;
    Direction m_up, m_down;
};

UdpImpairment::UdpImpairment(const QHostAddress &address, const QHostAddress &target, quint16 targetPort)
{
    // Created without a parent, because an object with one cannot be moved to another thread.
    m_worker = new Worker(this, address, target, targetPort);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    // Blocks until the worker has bound its socket, so port() is valid once the constructor
    // returns.
    QMetaObject::invokeMethod(m_worker, [this] { m_port = m_worker->start(); }, Qt::BlockingQueuedConnection);
}

UdpImpairment::~UdpImpairment()
{
    // The worker is deleted on its own thread, where its timer and sockets live. This must precede
    // quit(), as the call needs that thread's event loop running.
    QMetaObject::invokeMethod(m_worker, [this] { delete m_worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void UdpImpairment::setSettings(const Settings &settings)
{
    // Applies from the next datagram submitted; queued packets keep their release times.
    QMutexLocker lock(&m_mutex);
    m_settings = settings;
}

UdpImpairment::Settings UdpImpairment::settings() const
{
    QMutexLocker lock(&m_mutex);
    return m_settings;
}

QVector<int> UdpImpairment::takeQueueDelays()
{
    QMutexLocker lock(&m_mutex);
    QVector<int> delays;
    delays.swap(m_queueDelays);
    return delays;
}

qint64 UdpImpairment::takeUpstreamBytes()
{
    QMutexLocker lock(&m_mutex);
    // Reading and resetting under one lock keeps bytes from being lost or counted twice between
    // calls.
    const qint64 bytes = m_upstreamBytes;
    m_upstreamBytes = 0;
    return bytes;
}
