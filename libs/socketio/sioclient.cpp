/*
 * Passes calls to a socket.io engine that lives on a network thread of its own. Most methods wrap
 * their work in a closure for post(), which runs it at once on the network thread and otherwise
 * adds it to the outbox, a locked list that a queued event empties in order. Handlers and
 * listeners go directly into state shared with the engine, under that state's mutex. Calls made
 * before connect() wait until it starts the thread.
 */
#include "sioclient.h"
#include "sioengine.h"
#include "siopacket.h"

#include <QDebug>
#include <QMetaObject>
#include <QThread>

SioClient::SioClient()
    : m_shared(std::make_shared<SioShared>()), m_outbox(std::make_shared<Outbox>()), m_thread(new QThread),
      m_engine(new SioEngine(m_shared))
{
    m_thread->setObjectName(QStringLiteral("socket.io"));
    // Calls made before the thread starts wait in its event queue, in order.
    m_engine->moveToThread(m_thread);
}

SioClient::~SioClient()
{
    // A thread that is not running has no event loop to answer the blocking call further down,
    // which would wait forever. The engine is therefore deleted directly.
    if (!m_thread->isRunning()) {
        delete m_engine;
        delete m_thread;
        return;
    }
    SioEngine *engine = m_engine;
    if (QThread::currentThread() == m_thread) {
        // Destroyed from one of its own handlers: the thread cannot be waited for here.
        delete engine;
        QThread *thread = m_thread;
        // The thread object must outlive the thread that is still running this code, so its
        // deletion is left until the thread has finished.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        thread->quit();
        return;
    }
    // Events run in the order they were queued, so an outbox trip already under way to the engine
    // comes before its deletion. Blocking ensures the engine is gone before the thread is told to
    // quit.
    QMetaObject::invokeMethod(engine, [engine] { delete engine; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

// From a handler or listener (the network thread) the call runs at once, which keeps that
// thread's calls in order and saves a trip through the event queue; the engine copes
// with being re-entered from its own notifications.
template<typename F> void SioClient::post(F &&f)
{
    if (QThread::currentThread() == m_thread) {
        f();
        return;
    }
    bool wake;
    {
        QMutexLocker lock(&m_outbox->mutex);
        // Non-empty calls have their trip scheduled, except while wakes are held.
        wake = m_outbox->calls.empty() && !m_outbox->holding;
        // Three calls in a row cost one event: the first finds the list empty and schedules the
        // trip, the other two are only appended, and one run() makes all three.
        m_outbox->calls.emplace_back(std::forward<F>(f));
    }
    if (wake) {
        std::shared_ptr<Outbox> outbox = m_outbox;
        QMetaObject::invokeMethod(m_engine, [outbox] { outbox->run(); }, Qt::QueuedConnection);
    }
}

void SioClient::emitEach(const QString &nsp, const QString &name, std::function<SioMessage::Ptr()> list)
{
    SioEngine *engine = m_engine;
    const QString space = SioPacket::normalizeNamespace(nsp);
    // The list is built on the network thread, so whatever the function captures must still be
    // valid there and then. A list of three values sends three events with one argument each; an
    // empty list sends none and gives no warning.
    post([engine, space, name, list = std::move(list)] {
        const SioMessage::Ptr values = list();
        if (!values || values->kind() != SioMessage::Array) {
            qWarning().noquote() << "socket.io: the events" << name << "on" << space << "are not a list, nothing sent";
            return;
        }
        for (const SioMessage::Ptr &value : values->items())
            engine->emitEvent(space, name, {value});
    });
}

void SioClient::holdWakes()
{
    QMutexLocker lock(&m_outbox->mutex);
    // A flag and not a count: with nested holds, the first releaseWakes() ends them all. Calls
    // made on the network thread are not held back.
    m_outbox->holding = true;
}

void SioClient::releaseWakes()
{
    bool wake;
    {
        QMutexLocker lock(&m_outbox->mutex);
        m_outbox->holding = false;
        // A trip scheduled before the hold may have run part of them already; one more
        // trip over an empty list costs nothing.
        wake = !m_outbox->calls.empty();
    }
    if (wake) {
        std::shared_ptr<Outbox> outbox = m_outbox;
        QMetaObject::invokeMethod(m_engine, [outbox] { outbox->run(); }, Qt::QueuedConnection);
    }
}

void SioClient::Outbox::run()
{
    std::vector<std::function<void()>> due;
    {
        QMutexLocker lock(&mutex);
        // The calls are taken out under the lock but made without it, so other threads can post
        // meanwhile. They find the list empty again and schedule another trip.
        due.swap(calls);
    }
    for (const std::function<void()> &call : due)
        call();
}

void SioClient::setOpenListener(NamespaceListener listener)
{
    // Set directly and not posted, so the new listener is in place when this returns, even before
    // the thread runs.
    QMutexLocker lock(&m_shared->mutex);
    m_shared->openListener = std::move(listener);
}

void SioClient::setCloseListener(NamespaceListener listener)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->closeListener = std::move(listener);
}

void SioClient::setReconnectPolicy(const SioReconnectPolicy &policy)
{
    SioEngine *engine = m_engine;
    post([engine, policy] { engine->setReconnectPolicy(policy); });
}

void SioClient::setMaxIncomingBytes(qint64 bytes)
{
    SioEngine *engine = m_engine;
    post([engine, bytes] { engine->setMaxIncomingBytes(bytes); });
}

void SioClient::connect(const QString &url)
{
    SioEngine *engine = m_engine;
    // Queued ahead of starting the thread, behind any settings and joins made earlier, so that the
    // engine gets those first. Calling this again on a running thread only posts the new address.
    post([engine, url] { engine->connectTo(url); });
    if (!m_thread->isRunning())
        m_thread->start();
}

void SioClient::close()
{
    SioEngine *engine = m_engine;
    post([engine] { engine->close(); });
}

bool SioClient::isOpen() const
{
    // Read without a trip to the network thread, so a connect() or close() still waiting in the
    // outbox does not show yet.
    return m_shared->open;
}

void SioClient::join(const QString &nsp)
{
    SioEngine *engine = m_engine;
    const QString name = SioPacket::normalizeNamespace(nsp);
    post([engine, name] { engine->join(name); });
}

void SioClient::hold(const QString &nsp)
{
    SioEngine *engine = m_engine;
    const QString name = SioPacket::normalizeNamespace(nsp);
    post([engine, name] { engine->hold(name); });
}

void SioClient::authorise(const QString &nsp, const QString &name, std::vector<SioMessage::Ptr> args)
{
    SioEngine *engine = m_engine;
    const QString space = SioPacket::normalizeNamespace(nsp);
    post([engine, space, name, args = std::move(args)] { engine->authorise(space, name, args); });
}

void SioClient::leave(const QString &nsp)
{
    SioEngine *engine = m_engine;
    const QString name = SioPacket::normalizeNamespace(nsp);
    post([engine, name] { engine->leave(name); });
}

void SioClient::on(const QString &nsp, const QString &name, EventHandler handler)
{
    // Normalised here so that the handler table and the engine use the same key for a namespace.
    const QString space = SioPacket::normalizeNamespace(nsp);
    {
        QMutexLocker lock(&m_shared->mutex);
        // The handler is stored before the join is posted, so it is in place by the time the
        // namespace opens. The lock ends before join(), which on the network thread runs engine
        // code at once.
        m_shared->handlers[space].insert(name, std::move(handler));
    }
    join(space);
}

void SioClient::off(const QString &nsp, const QString &name)
{
    QMutexLocker lock(&m_shared->mutex);
    auto it = m_shared->handlers.find(SioPacket::normalizeNamespace(nsp));
    // Only the handler goes; the namespace stays joined until leave(). An unknown namespace is
    // ignored.
    if (it != m_shared->handlers.end())
        it->remove(name);
}

void SioClient::emit(const QString &nsp, const QString &name, std::vector<SioMessage::Ptr> args)
{
    SioEngine *engine = m_engine;
    const QString space = SioPacket::normalizeNamespace(nsp);
    // The arguments move into the closure, which keeps them until the engine has been called.
    post([engine, space, name, args = std::move(args)] { engine->emitEvent(space, name, args); });
}
