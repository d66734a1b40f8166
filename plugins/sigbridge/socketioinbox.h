#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>

// What the network thread hands to the item's thread: namespace notifications and events,
// in the order they came. The owner thread takes them in turns of at most TurnBudgetMs,
// each turn a trip through its event loop, so a flood of events never holds input,
// timers and painting back for longer than a turn; a backlog beyond MaxQueuedBytes of
// payload is dropped, with one warning per backlog.
class SocketIOInbox : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        enum Kind { Connect, Disconnect, Message };
        Kind kind;
        QString nsp;
        QString name;
        QString payload;
    };
    using Deliver = std::function<void(const Entry &)>;

    static constexpr int TurnBudgetMs = 8;
    static constexpr qint64 MaxQueuedBytes = qint64(256) * 1024 * 1024;

    // deliver runs on this object's thread.
    explicit SocketIOInbox(Deliver deliver, QObject *parent = nullptr);

    // From any thread.
    void push(Entry entry);
    qint64 queuedBytes() const;

private:
    void takeTurn();

    Deliver m_deliver;
    mutable QMutex m_mutex;
    std::deque<Entry> m_queue;
    qint64 m_bytes = 0;
    bool m_scheduled = false;
    bool m_warned = false;
};
