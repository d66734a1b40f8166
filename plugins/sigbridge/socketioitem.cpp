/*
 * Puts a SioClient behind a QQuickItem: calls on the item go to the client, and what the client
 * reports comes back as signals. The listeners given to the client only push entries into the
 * inbox, whose callback emits the matching signal on the item's thread. Sends made in one turn of
 * the event loop are released to the client together at its end. The setters refuse zero and
 * negative values and keep the earlier setting.
 */
#include "socketioitem.h"
#include "sioclient.h"
#include "sioengine.h"
#include "socketioinbox.h"
#include "socketiopayload.h"

#include <QDebug>

SocketIOItem::SocketIOItem(QQuickItem *parent)
    : QQuickItem(parent), m_client(new SioClient), m_maxIncomingBytes(int(SioEngine::DefaultMaxIncomingBytes)),
      m_keepAlive(new QTimer(this)), m_inbox(new SocketIOInbox([this](const SocketIOInbox::Entry &entry) {
          switch (entry.kind) {
          case SocketIOInbox::Entry::Connect: Q_EMIT socketConnect(entry.nsp); break;
          case SocketIOInbox::Entry::Disconnect: Q_EMIT socketDisconnect(entry.nsp); break;
          case SocketIOInbox::Entry::Message: Q_EMIT socketMessage(entry.nsp, entry.name, entry.payload); break;
          }
      }, this))
{
    QObject::connect(m_keepAlive, &QTimer::timeout, this, &SocketIOItem::keepAlive);
    m_client->setOpenListener([this](const QString &nsp) { m_inbox->push({SocketIOInbox::Entry::Connect, nsp, {}, {}}); });
    m_client->setCloseListener([this](const QString &nsp) { m_inbox->push({SocketIOInbox::Entry::Disconnect, nsp, {}, {}}); });
    m_keepAlive->start(KeepAliveInterval);
}

SocketIOItem::~SocketIOItem()
{
    // What waits for the end of the turn goes first. Then the client: it ends its thread,
    // so no listener runs on a half-destroyed item.
    if (m_wakesHeld)
        m_client->releaseWakes();
    m_client.reset();
    m_lastMessage.reset();
    m_attachments.clear();
}

void SocketIOItem::connect(const QString &url)
{
    m_client->connect(url);
}

void SocketIOItem::disconnect(const QString &nsp)
{
    m_client->leave(nsp);
}

void SocketIOItem::on(const QString &nsp, const QString &event)
{
    m_client->on(nsp, event, [this](const QString &space, const QString &name, const std::vector<SioMessage::Ptr> &args) {
        m_inbox->push({SocketIOInbox::Entry::Message, space, name, SocketIOPayload::toText(name, args)});
    });
}

// Text that gives no message leaves the list empty, so the event goes out without arguments.
std::vector<SioMessage::Ptr> SocketIOItem::arguments(const QString &message)
{
    m_lastMessage = SocketIOPayload::fromJsonText(message);
    std::vector<SioMessage::Ptr> args;
    if (m_lastMessage)
        args.push_back(m_lastMessage);
    return args;
}

// The first send of a turn holds the client's wakes and queues their release; further sends find
// m_wakesHeld set and add nothing. Three emits in one handler thus cost one release. Call it
// before handing the client a message, or that message is not covered by the hold.
void SocketIOItem::sendAtEndOfTurn()
{
    if (m_wakesHeld)
        return;
    m_wakesHeld = true;
    m_client->holdWakes();
    // Bound to this item, so the call is discarded if the item is destroyed first; the destructor
    // then does the release.
    QMetaObject::invokeMethod(this, [this] {
        m_wakesHeld = false;
        m_client->releaseWakes();
    }, Qt::QueuedConnection);
}

void SocketIOItem::emit(const QString &nsp, const QString &event, const QString &message)
{
    sendAtEndOfTurn();
    m_client->emit(nsp, event, arguments(message));
}

void SocketIOItem::emitEach(const QString &nsp, const QString &event, const QString &messages)
{
    sendAtEndOfTurn();
    // Parsed on the network thread: a burst of hand-backs costs this thread one call.
    m_client->emitEach(nsp, event, [messages] { return SocketIOPayload::fromJsonText(messages); });
}

void SocketIOItem::holdUntilAuthorised(const QString &nsp)
{
    m_client->hold(nsp);
}

void SocketIOItem::authorise(const QString &nsp, const QString &event, const QString &message)
{
    sendAtEndOfTurn();
    m_client->authorise(nsp, event, arguments(message));
}

void SocketIOItem::setReconnectionDelay(int ms)
{
    if (ms <= 0) {
        qDebug() << "SocketIO: reconnection delay must be positive, kept at" << m_policy.delay;
        return;
    }
    m_policy.delay = ms;
    // Keeps delay from exceeding delayMax: with a longest delay of 5000, setting 8000 raises both
    // to 8000.
    m_policy.delayMax = qMax(m_policy.delayMax, ms);
    m_client->setReconnectPolicy(m_policy);
}

void SocketIOItem::setReconnectionDelayMax(int ms)
{
    if (ms <= 0) {
        qDebug() << "SocketIO: longest reconnection delay must be positive, kept at" << m_policy.delayMax;
        return;
    }
    m_policy.delayMax = ms;
    // The same rule from the other side: with a delay of 1000, a longest delay of 500 lowers both
    // to 500.
    m_policy.delay = qMin(m_policy.delay, ms);
    m_client->setReconnectPolicy(m_policy);
}

void SocketIOItem::setMaxIncomingBytes(int bytes)
{
    if (bytes <= 0) {
        qDebug() << "SocketIO: incoming limit must be positive, kept at" << m_maxIncomingBytes;
        return;
    }
    m_maxIncomingBytes = bytes;
    m_client->setMaxIncomingBytes(bytes);
}

// Runs on each tick of m_keepAlive, which starts in the constructor and keeps ticking while there
// is no connection, hence the check.
void SocketIOItem::keepAlive()
{
    if (m_client->isOpen())
        m_client->emit(QStringLiteral("/"), QStringLiteral("2"), {});
}
