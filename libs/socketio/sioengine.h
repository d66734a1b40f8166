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
    // Bounds of one namespace's send queue.
    static constexpr int MaxQueued = 10000;
    static constexpr qint64 MaxQueuedBytes = 64 * 1024 * 1024;
    // What one incoming event may weigh, its attachments included, unless set otherwise.
    // The server's handshake names what it accepts, not what it sends.
    static constexpr qint64 DefaultMaxIncomingBytes = 64 * 1024 * 1024;

    SioEngine(std::shared_ptr<SioShared> shared, QObject *parent = nullptr);
    ~SioEngine() override;

    void setReconnectPolicy(const SioReconnectPolicy &policy) { m_policy = policy; }
    void setMaxIncomingBytes(qint64 bytes);
    void connectTo(const QString &url);
    void join(const QString &nsp);
    void hold(const QString &nsp);
    void authorise(const QString &nsp, const QString &name, const std::vector<SioMessage::Ptr> &args);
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
        // Held: after every join, events wait until authorise() lets them go.
        bool held = false;
        bool authorised = false;
        std::deque<Outgoing> queue;
        qint64 queuedBytes = 0;
        int overflow = 0; // events dropped from a full queue since it last drained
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
    Outgoing encodeEvent(const QString &nsp, const QString &name, const std::vector<SioMessage::Ptr> &args) const;
    void enqueue(const QString &nsp, Namespace &entry, Outgoing out);
    void flush(const QString &nsp, Namespace &entry);
    void applyIncomingLimit();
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
    qint64 m_maxPayload = 1000000; // what the server accepts from us
    qint64 m_maxIncoming = DefaultMaxIncomingBytes;
    QHash<QString, Namespace> m_namespaces;
    // A binary packet waiting for its attachment frames.
    bool m_pendingBinary = false;
    SioPacket m_pending;
    std::vector<QByteArray> m_pendingAttachments;
    qint64 m_pendingBytes = 0;
};
