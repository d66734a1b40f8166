#pragma once

#include "siomessage.h"
#include "siopacket.h"
#include "sioreconnectpolicy.h"
#include "sioshared.h"

#include <QAbstractSocket>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <deque>
#include <memory>
#include <vector>

class QWebSocket;

// The connection itself: Engine.IO over one WebSocket and every namespace on it. Lives on
// the client's network thread; SioClient reaches it only through queued calls.
class SioEngine : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxQueued = 10000;
    // All attachments of one binary packet together.
    static constexpr qint64 MaxAttachmentBytes = 64 * 1024 * 1024;

    SioEngine(std::shared_ptr<SioShared> shared, QObject *parent = nullptr);
    ~SioEngine() override;

    void setReconnectPolicy(const SioReconnectPolicy &policy) { m_policy = policy; }
    void connectTo(const QString &url);
    void join(const QString &nsp);
    void leave(const QString &nsp);
    void emitEvent(const QString &nsp, const QString &name, const std::vector<SioMessage::Ptr> &args);
    void close();

    static QUrl webSocketUrl(const QUrl &url, qint64 unixTime);

private:
    enum class NspState { Idle, Joining, Joined, Rejected, Kicked };
    struct Outgoing {
        QByteArray text;
        std::vector<QByteArray> attachments;
    };
    struct Namespace {
        NspState state = NspState::Idle;
        std::deque<Outgoing> queue;
    };

    void open();
    void dropSocket(const char *reason);
    void scheduleReconnect();
    void onText(const QString &text);
    void onBinary(const QByteArray &data);
    void onOpenPacket(const QByteArray &json);
    void onPacket(const QByteArray &text);
    void onSioPacket(const SioPacket &packet, const std::vector<QByteArray> &attachments);
    void onEvent(const SioPacket &packet, const std::vector<QByteArray> &attachments);
    Namespace &ensure(const QString &nsp);
    void sendJoin(const QString &nsp, Namespace &entry);
    void flush(const QString &nsp, Namespace &entry);
    bool send(const Outgoing &out);
    void notify(bool opened, const QString &nsp);

    std::shared_ptr<SioShared> m_shared;
    SioReconnectPolicy m_policy;
    QWebSocket *m_socket = nullptr;
    QTimer m_reconnectTimer;
    QTimer m_handshakeTimer;
    QTimer m_liveTimer;
    QUrl m_url;
    bool m_wanted = false;
    bool m_open = false;
    int m_attempts = 0;
    qint64 m_maxPayload = 1000000;
    QHash<QString, Namespace> m_namespaces;
    // A binary packet waiting for its attachment frames.
    bool m_pendingBinary = false;
    SioPacket m_pending;
    std::vector<QByteArray> m_pendingAttachments;
    qint64 m_pendingBytes = 0;
};
