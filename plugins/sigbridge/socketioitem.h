#pragma once

#include "siomessage.h"
#include "sioreconnectpolicy.h"

#include <QQuickItem>
#include <QTimer>
#include <memory>
#include <vector>

class SioClient;
class SocketIOInbox;

// QML type SocketIO (module Router): one socket.io connection for QML. Payloads travel as
// text; notifications and events come from the client's thread through an inbox, which
// raises them on the item's thread in order, in turns that leave room for input and
// painting (see socketioinbox.h).
// The settings take effect from the next connection attempt (the incoming limit at once)
// and have no change notifications: they are set once, before connect().
class SocketIOItem : public QQuickItem
{
    Q_OBJECT
    // Back-off between connection attempts: reconnectionDelay * 2^n, at most reconnectionDelayMax (ms).
    Q_PROPERTY(int reconnectionDelay READ reconnectionDelay WRITE setReconnectionDelay)
    Q_PROPERTY(int reconnectionDelayMax READ reconnectionDelayMax WRITE setReconnectionDelayMax)
    // Incoming events above this many bytes are dropped with a warning; the connection stays.
    Q_PROPERTY(int maxIncomingBytes READ maxIncomingBytes WRITE setMaxIncomingBytes)
public:
    static constexpr int KeepAliveInterval = 30000;

    explicit SocketIOItem(QQuickItem *parent = nullptr);
    ~SocketIOItem() override;

    Q_INVOKABLE void connect(const QString &url);
    Q_INVOKABLE void disconnect(const QString &nsp);
    Q_INVOKABLE void on(const QString &nsp, const QString &event);
    Q_INVOKABLE void emit(const QString &nsp, const QString &event, const QString &message);
    // The JSON text of an array: each of its values goes out as its own event, in order,
    // as emit() would send it, parsed on the client's thread (the last outgoing message
    // stays emit()'s). Text that is not an array sends nothing (a warning says so).
    Q_INVOKABLE void emitEach(const QString &nsp, const QString &event, const QString &messages);
    // Joins nsp; after every join of it, its events wait until authorise().
    Q_INVOKABLE void holdUntilAuthorised(const QString &nsp);
    // Sends the event ahead of what waits on nsp, then the rest in order; dropped when
    // nsp is not joined (the next join is authorised anew).
    Q_INVOKABLE void authorise(const QString &nsp, const QString &event, const QString &message);

    int reconnectionDelay() const { return m_policy.delay; }
    void setReconnectionDelay(int ms);
    int reconnectionDelayMax() const { return m_policy.delayMax; }
    void setReconnectionDelayMax(int ms);
    int maxIncomingBytes() const { return m_maxIncomingBytes; }
    void setMaxIncomingBytes(int bytes);

    // What the keep-alive timer runs: an event "2" on "/" while the connection is open.
    void keepAlive();

Q_SIGNALS:
    void socketConnect(QString nsp);
    void socketDisconnect(QString nsp);
    void socketMessage(QString nsp, QString name, QString message);

private:
    std::vector<SioMessage::Ptr> arguments(const QString &message);
    // What QML sends in one turn of the event loop reaches the network thread in one
    // trip, at the end of the turn.
    void sendAtEndOfTurn();

    std::unique_ptr<SioClient> m_client;
    SioReconnectPolicy m_policy;
    int m_maxIncomingBytes;
    QTimer *m_keepAlive;
    SocketIOInbox *m_inbox;
    SioMessage::Ptr m_lastMessage;
    bool m_wakesHeld = false;
    std::vector<QByteArray> m_attachments; // JSON text carries no binary, so always empty
};
