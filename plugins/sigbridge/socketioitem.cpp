#include "socketioitem.h"
#include "sioclient.h"
#include "socketiopayload.h"

SocketIOItem::SocketIOItem(QQuickItem *parent)
    : QQuickItem(parent), m_client(new SioClient), m_keepAlive(new QTimer(this))
{
    QObject::connect(m_keepAlive, &QTimer::timeout, this, &SocketIOItem::keepAlive);
    m_client->setOpenListener([this](const QString &nsp) { Q_EMIT socketConnect(nsp); });
    m_client->setCloseListener([this](const QString &nsp) { Q_EMIT socketDisconnect(nsp); });
    m_keepAlive->start(KeepAliveInterval);
}

SocketIOItem::~SocketIOItem()
{
    // The client first: it ends its thread, so no listener runs on a half-destroyed item.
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
        Q_EMIT socketMessage(space, name, SocketIOPayload::toText(name, args));
    });
}

void SocketIOItem::emit(const QString &nsp, const QString &event, const QString &message)
{
    m_lastMessage = SocketIOPayload::fromJsonText(message);
    std::vector<SioMessage::Ptr> args;
    if (m_lastMessage)
        args.push_back(m_lastMessage);
    m_client->emit(nsp, event, std::move(args));
}

void SocketIOItem::keepAlive()
{
    if (m_client->isOpen())
        m_client->emit(QStringLiteral("/"), QStringLiteral("2"), {});
}
