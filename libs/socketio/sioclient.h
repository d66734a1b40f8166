#pragma once

#include "siomessage.h"
#include "sioreconnectpolicy.h"
#include "sioshared.h"

#include <QMutex>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QThread;
class SioEngine;

// A socket.io client (Engine.IO 4, protocol 5, WebSocket transport): one connection that
// carries every namespace, with reconnection. Callable from any thread; the network work,
// the handlers and the listeners run on a thread of the client's own, started by the
// first connect(). Namespaces are joined on first use; events sent before their namespace
// is joined wait for it, in order (held namespaces: until it is authorised as well).
class SioClient
{
public:
    using EventHandler = SioShared::EventHandler;
    using NamespaceListener = SioShared::NamespaceListener;

    SioClient();
    ~SioClient();
    SioClient(const SioClient &) = delete;
    SioClient &operator=(const SioClient &) = delete;

    void setOpenListener(NamespaceListener listener);
    void setCloseListener(NamespaceListener listener);
    void setReconnectPolicy(const SioReconnectPolicy &policy);
    // Incoming events above this are dropped with a warning; the connection stays.
    void setMaxIncomingBytes(qint64 bytes);

    // http(s)://host[:port][/path] or ws(s)://...; ignored while connected or connecting.
    void connect(const QString &url);
    void close();
    bool isOpen() const;

    void join(const QString &nsp);
    // Joins nsp and, after every join of it, holds its events until authorise().
    void hold(const QString &nsp);
    // Sends the event ahead of everything held on nsp, then what was held, in order.
    // Only for the join in progress: dropped when nsp is not joined, for the next join
    // is authorised on its own, and when it was never used or was left (a late
    // authorisation must not join it again).
    void authorise(const QString &nsp, const QString &name, std::vector<SioMessage::Ptr> args);
    void leave(const QString &nsp);
    // A second handler for the same namespace and name replaces the first.
    void on(const QString &nsp, const QString &name, EventHandler handler);
    void off(const QString &nsp, const QString &name);
    void emit(const QString &nsp, const QString &name, std::vector<SioMessage::Ptr> args);
    // Each item of the array that `list` makes, as its own event with that one argument,
    // in order. `list` runs on the network thread, so building the values (parsing text)
    // costs the caller's thread nothing; anything but an array sends nothing.
    void emitEach(const QString &nsp, const QString &name, std::function<SioMessage::Ptr()> list);
    // The calls made between these two wait for the second, which wakes the network
    // thread once for all of them, in order: a caller that sends many events in one go
    // (a chat handing back a burst of records) would otherwise wake it for each one.
    void holdWakes();
    void releaseWakes();

private:
    // Calls for the network thread that wait for its next turn, run there in order. One
    // trip through its event queue serves every call made before it comes: each trip
    // wakes the thread, which a chat that hands back every record would pay per record.
    struct Outbox
    {
        QMutex mutex;
        std::vector<std::function<void()>> calls;
        bool holding = false;
        void run();
    };

    template<typename F> void post(F &&f);

    std::shared_ptr<SioShared> m_shared;
    std::shared_ptr<Outbox> m_outbox;
    QThread *m_thread;
    SioEngine *m_engine;
};
