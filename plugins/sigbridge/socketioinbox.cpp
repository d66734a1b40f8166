/*
 * Carries entries from the pushing threads to the owner's thread through a queue under a mutex.
 * push adds an entry and posts takeTurn if none is pending; takeTurn delivers until the queue is
 * empty or its time is used up. m_scheduled stays set until a turn finds the queue empty, so no
 * second takeTurn is posted meanwhile.
 */
#include "socketioinbox.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QTimer>

SocketIOInbox::SocketIOInbox(Deliver deliver, QObject *parent) : QObject(parent), m_deliver(std::move(deliver)) {}

// Two bytes per character: a payload of 10, a name of 3 and a nsp of 1 weigh 28.
static qint64 weight(const SocketIOInbox::Entry &entry)
{
    return qint64(entry.payload.size() + entry.name.size() + entry.nsp.size()) * qint64(sizeof(QChar));
}

void SocketIOInbox::push(Entry entry)
{
    const qint64 size = weight(entry);
    bool schedule = false;
    {
        QMutexLocker lock(&m_mutex);
        // Notifications always pass: they are small and say what the connection did.
        if (entry.kind == Entry::Message && m_bytes + size > MaxQueuedBytes) {
            if (!m_warned)
                qWarning().noquote() << "SocketIO: the interface is" << m_bytes / 1024 << "KB of events behind;"
                                     << "events dropped until it catches up (first:" << entry.name << "on" << entry.nsp + ")";
            m_warned = true;
            return;
        }
        m_bytes += size;
        m_queue.push_back(std::move(entry));
        schedule = !m_scheduled;
        m_scheduled = true;
    }
    if (schedule)
        QMetaObject::invokeMethod(this, &SocketIOInbox::takeTurn, Qt::QueuedConnection);
}

qint64 SocketIOInbox::queuedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

void SocketIOInbox::takeTurn()
{
    QElapsedTimer turn;
    turn.start();
    for (;;) {
        Entry entry;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.empty()) {
                // Cleared under the lock that saw the queue empty, so a later push posts a new
                // turn.
                m_scheduled = false;
                m_warned = false;
                return;
            }
            if (turn.elapsed() >= TurnBudgetMs)
                break;
            entry = std::move(m_queue.front());
            m_queue.pop_front();
            m_bytes -= weight(entry);
        }
        // Runs without the lock, so pushing threads do not wait for the receiver.
        m_deliver(entry);
    }
    // The rest after a trip through the event loop: a zero timer comes after the input
    // and the painting that waited.
    QTimer::singleShot(0, this, &SocketIOInbox::takeTurn);
}
