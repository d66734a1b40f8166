#pragma once

#include "siomessage.h"

#include <QQuickItem>
#include <QTimer>
#include <memory>
#include <vector>

class SioClient;

// QML type SocketIO (module Router): one socket.io connection for QML. Payloads travel as
// text; notifications are raised on the client's thread and reach QML queued.
class SocketIOItem : public QQuickItem
{
    Q_OBJECT
public:
    static constexpr int KeepAliveInterval = 30000;

    explicit SocketIOItem(QQuickItem *parent = nullptr);
    ~SocketIOItem() override;

    Q_INVOKABLE void connect(const QString &url);
    Q_INVOKABLE void disconnect(const QString &nsp);
    Q_INVOKABLE void on(const QString &nsp, const QString &event);
    Q_INVOKABLE void emit(const QString &nsp, const QString &event, const QString &message);

    // What the keep-alive timer runs: an event "2" on "/" while the connection is open.
    void keepAlive();

Q_SIGNALS:
    void socketConnect(QString nsp);
    void socketDisconnect(QString nsp);
    void socketMessage(QString nsp, QString name, QString message);

private:
    std::unique_ptr<SioClient> m_client;
    QTimer *m_keepAlive;
    SioMessage::Ptr m_lastMessage;
    std::vector<QByteArray> m_attachments; // JSON text carries no binary, so always empty
};
