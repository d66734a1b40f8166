/*
 * Keeps one WebSocket open to a socket.io server and runs every namespace over it. open() creates
 * the socket, onOpenPacket() takes the server's handshake and joins the idle namespaces, and
 * onSioPacket() then moves each namespace through its states as the server answers. Incoming
 * frames go from onText() or onBinary() through packet decoding to onEvent() and the handler found
 * in the shared object. Outgoing events are encoded at once, then sent or queued on their
 * namespace until flush() releases them. dropSocket() returns everything to a state from which a
 * new handshake can start, and scheduleReconnect() sets the wait before it.
 */
#include "sioengine.h"
#include "siojson.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslError>
#include <QUrlQuery>
#include <QWebSocket>

#include <limits>

#include <rapidjson/document.h>

namespace {
// Milliseconds, counted from the start of the attempt, so name lookup, TLS and the WebSocket
// upgrade have to fit in it along with the Engine.IO handshake.
constexpr int HandshakeTimeout = 20000;
// What we may send until the server names its own limit.
constexpr qint64 DefaultMaxPayload = 1000000;
// Ceiling on the limit a server may name for itself: a maxPayload of 5000000000 in the handshake
// is cut to 100000000.
constexpr qint64 MaxMaxPayload = 100 * 1000 * 1000;
// The WebSocket reads a message whole before it can be judged, and closes the connection
// over its own cap: events up to twice our limit are read and dropped, the connection
// kept; beyond that the server is broken and memory comes first.
constexpr qint64 SocketCapFactor = 2;
}

// The timers are children of the engine, so moving it to another thread takes them along. All
// three are single shot; the live timer gets its interval from the handshake and is not started
// before it.
SioEngine::SioEngine(std::shared_ptr<SioShared> shared, QObject *parent)
    : QObject(parent), m_shared(std::move(shared)), m_reconnectTimer(this), m_handshakeTimer(this), m_liveTimer(this)
{
    m_reconnectTimer.setSingleShot(true);
    m_handshakeTimer.setSingleShot(true);
    m_liveTimer.setSingleShot(true);
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, &SioEngine::open);
    QObject::connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
        dropSocket("no handshake from the server");
    });
    QObject::connect(&m_liveTimer, &QTimer::timeout, this, [this] {
        dropSocket("no heartbeat from the server");
    });
}

SioEngine::~SioEngine()
{
    // close() clears m_wanted and stops the timers, so nothing is left that could reconnect, and
    // it calls no listener while the object goes away.
    close();
}

QUrl SioEngine::webSocketUrl(const QUrl &url, qint64 unixTime)
{
    const QString scheme = url.scheme().toLower();
    QUrl ws;
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss"))
        ws.setScheme(QStringLiteral("wss"));
    else if (scheme == QLatin1String("http") || scheme == QLatin1String("ws"))
        ws.setScheme(QStringLiteral("ws"));
    else
        return QUrl();
    if (url.host().isEmpty())
        return QUrl();
    ws.setHost(url.host());
    ws.setPort(url.port(ws.scheme() == QLatin1String("wss") ? 443 : 80));
    const QString path = url.path();
    ws.setPath(path.isEmpty() || path == QLatin1String("/") ? QStringLiteral("/socket.io/") : path);
    ws.setQuery(QStringLiteral("EIO=4&transport=websocket&t=") + QString::number(unixTime));
    return ws;
}

void SioEngine::setMaxIncomingBytes(qint64 bytes)
{
    // The upper bound keeps the doubled value within an int: 2147483647 / 2 is 1073741823, and
    // twice that is 2147483646.
    m_maxIncoming = qBound<qint64>(1024, bytes, std::numeric_limits<int>::max() / SocketCapFactor);
    applyIncomingLimit();
}

void SioEngine::applyIncomingLimit()
{
    // Without a socket the new limit just stays in m_maxIncoming; open() calls this again for each
    // socket it creates.
    if (!m_socket)
        return;
    m_socket->setMaxAllowedIncomingFrameSize(quint64(m_maxIncoming * SocketCapFactor));
    m_socket->setMaxAllowedIncomingMessageSize(quint64(m_maxIncoming * SocketCapFactor));
}

void SioEngine::connectTo(const QString &url)
{
    // m_wanted is also true while waiting between two attempts, so a call then is ignored as well.
    // After scheduleReconnect() has given up it is false, and a new call is accepted.
    if (m_wanted) {
        qDebug() << "socket.io: already connected or connecting, connect ignored";
        return;
    }
    const QUrl parsed(url);
    if (!parsed.isValid() || webSocketUrl(parsed, 0).isEmpty()) {
        qDebug() << "socket.io: unusable server address, connect ignored";
        return;
    }
    m_url = parsed;
    m_wanted = true;
    m_attempts = 0;
    open();
}

void SioEngine::open()
{
    // Reached from connectTo() and from the reconnect timer; the check keeps a second socket from
    // being created beside a live one.
    if (!m_wanted || m_socket)
        return;
    const QUrl url = webSocketUrl(m_url, QDateTime::currentSecsSinceEpoch());
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_socket->setSslConfiguration(QSslConfiguration::defaultConfiguration());
    applyIncomingLimit();
    // The handlers below capture this pointer and compare it with m_socket, so a signal from a
    // socket that was already replaced cannot drop its successor.
    QWebSocket *socket = m_socket;
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &SioEngine::onText);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, &SioEngine::onBinary);
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket == m_socket)
            dropSocket("connection closed");
    });
    // A failure can raise both this signal and disconnected. Whichever comes first drops the
    // socket, and the other finds m_socket changed, so one failure counts as one attempt.
    QObject::connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
                     [this, socket](QAbstractSocket::SocketError error) {
        if (socket != m_socket)
            return;
        qDebug() << "socket.io: connection error" << error;
        dropSocket("connection error");
    });
    // The errors are only logged. As ignoreSslErrors() is not called, Qt ends the connection and
    // the usual drop and reconnect follow.
    QObject::connect(socket, &QWebSocket::sslErrors, this, [](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            qDebug() << "socket.io: TLS error:" << e.errorString();
    });
    // Stopped by onOpenPacket(), not by the WebSocket becoming connected: a server that accepts
    // the socket but stays silent is dropped too.
    m_handshakeTimer.start(HandshakeTimeout);
    m_socket->open(QNetworkRequest(url));
}

// Ends a lost connection and plans the next one. Queues are left alone, so events that were still
// waiting survive the reconnection; what was already handed to the socket is not sent again.
void SioEngine::dropSocket(const char *reason)
{
    if (!m_socket)
        return;
    qDebug() << "socket.io: connection lost:" << reason;
    QWebSocket *socket = m_socket;
    // Cleared before abort(), which may signal a disconnection; a nested call would then return at
    // the check above.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    // This can run inside a signal of this same socket, so it must not be deleted before control
    // returns to the event loop.
    socket->deleteLater();
    m_handshakeTimer.stop();
    m_liveTimer.stop();
    m_pendingBinary = false;
    m_pendingAttachments.clear();
    const bool wasOpen = m_open;
    m_open = false;
    m_shared->open = false;
    QStringList closed;
    for (auto it = m_namespaces.begin(); it != m_namespaces.end(); ++it) {
        if (it->state == NspState::Joined)
            closed << it.key();
        // Rejected namespaces become Idle too and are tried again after the next handshake. Kicked
        // ones stay out until leave() removes their entry.
        if (it->state != NspState::Kicked)
            it->state = NspState::Idle;
        it->authorised = false;
    }
    // The names were collected first, so listeners run when every namespace already has its new
    // state and no iterator into the hash is in use.
    for (const QString &nsp : closed)
        notify(false, nsp);
    // Only a connection that got through its handshake resets the count; otherwise a server that
    // accepts and drops sockets would be retried at the shortest delay without end.
    if (wasOpen)
        m_attempts = 0;
    scheduleReconnect();
}

void SioEngine::scheduleReconnect()
{
    if (!m_wanted)
        return;
    // A negative limit means no limit. With a limit of 3 the delays are computed for attempts 0, 1
    // and 2, and the next failure gives up; with 0 there is no reconnection at all.
    if (m_policy.attempts >= 0 && m_attempts >= m_policy.attempts) {
        qDebug() << "socket.io: giving up reconnecting";
        m_wanted = false;
        return;
    }
    const int delay = m_policy.delayFor(m_attempts++, QRandomGenerator::global()->generateDouble());
    qDebug() << "socket.io: reconnecting in" << delay << "ms";
    m_reconnectTimer.start(delay);
}

// Deliberate end of the connection: unlike dropSocket() it tells no listener and plans no
// reconnection. Namespaces and their queues remain, so a later connectTo() joins them again and
// sends what waited.
void SioEngine::close()
{
    m_wanted = false;
    m_reconnectTimer.stop();
    m_handshakeTimer.stop();
    m_liveTimer.stop();
    if (m_socket) {
        QWebSocket *socket = m_socket;
        m_socket = nullptr;
        // Must come before close(), or the disconnected signal would lead back into the handlers
        // set in open().
        socket->disconnect(this);
        socket->close();
        // Pushes the close frame towards the network before abort() discards whatever is still
        // unsent.
        socket->flush();
        socket->abort();
        delete socket;
    }
    m_open = false;
    m_shared->open = false;
    for (auto it = m_namespaces.begin(); it != m_namespaces.end(); ++it) {
        if (it->state != NspState::Kicked)
            it->state = NspState::Idle;
        it->authorised = false;
    }
}

void SioEngine::onText(const QString &text)
{
    // Any frame counts as a sign of life, even one dropped below for its size. Before the
    // handshake the timer has no interval yet, hence the check.
    if (m_open)
        m_liveTimer.start();
    // UTF-8 never takes fewer bytes than UTF-16 takes units.
    const QByteArray data = text.size() > m_maxIncoming ? QByteArray() : text.toUtf8();
    // The second test catches text that grows in UTF-8: with a limit of 1024, 600 characters of
    // three bytes each pass as 600 units but weigh 1800 bytes.
    if (text.size() > m_maxIncoming || data.size() > m_maxIncoming) {
        qWarning().noquote() << QStringLiteral("socket.io: incoming message of %1 bytes dropped, above the limit of %2")
                                    .arg(data.isEmpty() ? text.size() : data.size()).arg(m_maxIncoming);
        return;
    }
    if (data.isEmpty()) {
        qDebug() << "socket.io: empty frame dropped";
        return;
    }
    // The first character is the Engine.IO packet type and the rest is its content.
    switch (data[0]) {
    case '0':
        onOpenPacket(data.mid(1));
        break;
    case '1':
        // m_wanted is still set, so this leads to a reconnection like any other loss.
        dropSocket("closed by the server");
        break;
    case '2':
        // A ping is answered with a pong that carries the same content back.
        if (m_socket)
            m_socket->sendTextMessage(QLatin1Char('3') + text.mid(1));
        break;
    case '3':
    case '6':
        break;
    case '4':
        if (!m_open) {
            qDebug() << "socket.io: message before the handshake dropped";
            break;
        }
        onPacket(data.mid(1));
        break;
    default:
        qDebug() << "socket.io: unknown Engine.IO packet dropped";
        break;
    }
}

void SioEngine::onOpenPacket(const QByteArray &json)
{
    if (m_open) {
        qDebug() << "socket.io: second handshake dropped";
        return;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(json.constData(), size_t(json.size()));
    // Missing, non-integer, zero and negative values all give the fallback, so a strange handshake
    // cannot produce a zero timeout or a zero payload limit.
    auto number = [&doc](const char *name, qint64 fallback) -> qint64 {
        if (!doc.IsObject())
            return fallback;
        auto it = doc.FindMember(name);
        if (it == doc.MemberEnd() || !it->value.IsInt64() || it->value.GetInt64() <= 0)
            return fallback;
        return it->value.GetInt64();
    };
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("sid")) {
        dropSocket("bad handshake");
        return;
    }
    // Each value is capped at one hour, so their sum of at most 7200000 ms fits the timer's int.
    // With the fallbacks, the connection is dropped after 25000 + 20000 = 45000 ms without a
    // frame.
    const qint64 interval = qMin<qint64>(number("pingInterval", 25000), 3600000);
    const qint64 timeout = qMin<qint64>(number("pingTimeout", 20000), 3600000);
    m_maxPayload = qMin(number("maxPayload", DefaultMaxPayload), MaxMaxPayload);
    m_handshakeTimer.stop();
    m_liveTimer.setInterval(int(interval + timeout));
    m_liveTimer.start();
    m_open = true;
    m_shared->open = true;
    for (auto it = m_namespaces.begin(); it != m_namespaces.end(); ++it) {
        // Covers namespaces used before the connection was open as well as those that dropSocket()
        // or close() set back.
        if (it->state == NspState::Idle)
            sendJoin(it.key(), *it);
    }
}

void SioEngine::onPacket(const QByteArray &text)
{
    SioPacket packet;
    QString error;
    if (!SioPacket::decode(text, &packet, &error)) {
        qDebug() << "socket.io: bad packet dropped:" << error;
        return;
    }
    // Attachments must follow their packet directly, so another packet in between means the
    // earlier event can no longer be completed.
    if (m_pendingBinary) {
        qDebug() << "socket.io: binary packet without all its attachments dropped";
        m_pendingBinary = false;
        m_pendingAttachments.clear();
    }
    // A binary packet that announces no attachments is complete already and goes straight on.
    if ((packet.type == SioPacket::BinaryEvent || packet.type == SioPacket::BinaryAck) && packet.attachments > 0) {
        m_pending = packet;
        m_pendingBinary = true;
        m_pendingBytes = 0;
        return;
    }
    onSioPacket(packet, {});
}

void SioEngine::onBinary(const QByteArray &data)
{
    if (m_open)
        m_liveTimer.start();
    if (!m_pendingBinary) {
        qDebug() << "socket.io: unannounced binary frame dropped";
        return;
    }
    // The JSON text and the attachments count together against the limit. After a drop
    // m_pendingBinary is false, so the remaining frames of that event are discarded above as
    // unannounced.
    m_pendingBytes += data.size();
    if (m_pendingBytes + m_pending.payload.size() > m_maxIncoming) {
        qWarning().noquote() << QStringLiteral("socket.io: binary event dropped, its attachments are above the limit of %1 bytes")
                                    .arg(m_maxIncoming);
        m_pendingBinary = false;
        m_pendingAttachments.clear();
        return;
    }
    m_pendingAttachments.push_back(data);
    if (int(m_pendingAttachments.size()) < m_pending.attachments)
        return;
    // The pending state is cleared before the event is delivered, leaving it ready for the next
    // binary packet.
    std::vector<QByteArray> attachments;
    attachments.swap(m_pendingAttachments);
    m_pendingBinary = false;
    onSioPacket(m_pending, attachments);
}

void SioEngine::onSioPacket(const SioPacket &packet, const std::vector<QByteArray> &attachments)
{
    auto it = m_namespaces.find(packet.nsp);
    switch (packet.type) {
    case SioPacket::Connect:
        // Only a join that is waiting for its answer may be confirmed; a repeated confirmation
        // would otherwise flush and notify twice.
        if (it == m_namespaces.end() || it->state != NspState::Joining) {
            qDebug() << "socket.io: unexpected namespace confirmation dropped";
            return;
        }
        it->state = NspState::Joined;
        it->authorised = false;
        // What waited goes first: the listener may send at once. A held namespace keeps
        // it until it is authorised on this join.
        if (!it->held)
            flush(packet.nsp, *it);
        notify(true, packet.nsp);
        return;
    case SioPacket::Disconnect:
        if (it == m_namespaces.end() || (it->state != NspState::Joined && it->state != NspState::Joining))
            return;
        {
            const bool wasJoined = it->state == NspState::Joined;
            // Kicked survives reconnections, and events for the namespace are dropped from now on.
            // Only leave() followed by a new use starts it afresh.
            it->state = NspState::Kicked;
            if (!it->queue.empty())
                qDebug() << "socket.io: namespace closed by the server, queued events dropped:" << it->queue.size();
            it->queue.clear();
            it->queuedBytes = 0;
            if (wasJoined)
                notify(false, packet.nsp);
        }
        return;
    case SioPacket::ConnectError:
        if (it != m_namespaces.end() && it->state == NspState::Joining) {
            qDebug() << "socket.io: namespace refused by the server:" << packet.nsp;
            // The queue is kept and goes on filling, since the join is tried again on the next
            // connection.
            it->state = NspState::Rejected;
        }
        return;
    case SioPacket::Event:
    case SioPacket::BinaryEvent:
        if (it == m_namespaces.end() || it->state != NspState::Joined)
            return;
        onEvent(packet, attachments);
        return;
    case SioPacket::Ack:
    case SioPacket::BinaryAck:
        return; // no acknowledgements are asked for
    }
}

void SioEngine::onEvent(const SioPacket &packet, const std::vector<QByteArray> &attachments)
{
    SioJson::Options options;
    // The parser replaces each placeholder with the attachment it names, so the handler sees
    // binary values in their place.
    options.attachments = &attachments;
    SioMessage::Ptr value;
    std::string error;
    if (!SioJson::parse(packet.payload.constData(), size_t(packet.payload.size()), &value, &error, options)) {
        qDebug() << "socket.io: event with bad JSON dropped:" << error.c_str();
        return;
    }
    if (!value || value->kind() != SioMessage::Array || value->items().empty()) {
        qDebug() << "socket.io: event without a name dropped";
        return;
    }
    // The first item is the event name and the others are its arguments. A numeric name is turned
    // into text, so an event called 5 reaches the handler registered as "5".
    std::vector<SioMessage::Ptr> &items = value->items();
    const SioMessage &first = *items.front();
    QString name;
    if (first.kind() == SioMessage::String)
        name = QString::fromStdString(first.toString());
    else if (first.kind() == SioMessage::Integer)
        name = QString::number(first.toInt());
    else if (first.kind() == SioMessage::Double)
        name = QString::number(first.toDouble());
    else {
        qDebug() << "socket.io: event without a name dropped";
        return;
    }
    SioShared::EventHandler handler = m_shared->handler(packet.nsp, name);
    if (!handler)
        return;
    // The name has been copied by now, which matters because first refers to the item that is
    // removed here.
    items.erase(items.begin());
    handler(packet.nsp, name, items);
}

// Finds or creates the entry. A new one is joined at once when the connection is open; otherwise
// it stays Idle until the handshake. The reference points into m_namespaces, so do not keep it
// across a change to that hash.
SioEngine::Namespace &SioEngine::ensure(const QString &nsp)
{
    auto it = m_namespaces.find(nsp);
    if (it == m_namespaces.end()) {
        it = m_namespaces.insert(nsp, Namespace());
        if (m_open)
            sendJoin(nsp, *it);
    }
    return *it;
}

void SioEngine::join(const QString &nsp)
{
    ensure(nsp);
}

void SioEngine::hold(const QString &nsp)
{
    // Setting the flag after the join may have been sent is early enough: the confirmation arrives
    // as a later frame.
    ensure(nsp).held = true;
}

// The authorisation goes ahead of what waited, on this join only: on a namespace that is
// not joined it is dropped, since the next join asks for its own.
void SioEngine::authorise(const QString &nsp, const QString &name, const std::vector<SioMessage::Ptr> &args)
{
    auto it = m_namespaces.find(nsp);
    if (it == m_namespaces.end()) {
        qDebug() << "socket.io: authorisation of a namespace that was left dropped";
        return;
    }
    Namespace &entry = *it;
    // Set even if the authorisation is dropped below, so that events wait on the following joins
    // too.
    entry.held = true;
    if (entry.state == NspState::Kicked) {
        qDebug() << "socket.io: authorisation on a namespace closed by the server dropped";
        return;
    }
    if (entry.state != NspState::Joined || !m_open) {
        qDebug() << "socket.io: authorisation before the namespace joined dropped";
        return;
    }
    // Sent directly, past the queue, and before flush() so that the server sees it ahead of the
    // held events.
    send(encodeEvent(nsp, name, args));
    entry.authorised = true;
    flush(nsp, entry);
}

void SioEngine::sendJoin(const QString &nsp, Namespace &entry)
{
    SioPacket packet;
    packet.type = SioPacket::Connect;
    packet.nsp = nsp;
    entry.state = NspState::Joining;
    send({packet.encode(), {}});
}

void SioEngine::leave(const QString &nsp)
{
    auto it = m_namespaces.find(nsp);
    if (it == m_namespaces.end())
        return;
    // Copied because erasing the entry invalidates the iterator, while the state still decides
    // what to send and whom to tell.
    const NspState state = it->state;
    if (!it->queue.empty())
        qDebug() << "socket.io: namespace left, queued events dropped:" << it->queue.size();
    m_namespaces.erase(it);
    if (m_open && (state == NspState::Joined || state == NspState::Joining)) {
        SioPacket packet;
        packet.type = SioPacket::Disconnect;
        packet.nsp = nsp;
        send({packet.encode(), {}});
    }
    if (state == NspState::Joined)
        notify(false, nsp);
}

void SioEngine::emitEvent(const QString &nsp, const QString &name, const std::vector<SioMessage::Ptr> &args)
{
    // The server drops the whole connection, every namespace with it, for these names.
    static const QStringList reserved = {QStringLiteral("connect"), QStringLiteral("connect_error"),
                                         QStringLiteral("disconnect"), QStringLiteral("disconnecting"),
                                         QStringLiteral("newListener"), QStringLiteral("removeListener")};
    if (reserved.contains(name)) {
        qDebug() << "socket.io: event with a reserved name dropped";
        return;
    }
    Namespace &entry = ensure(nsp);
    if (entry.state == NspState::Kicked) {
        qDebug() << "socket.io: event on a namespace closed by the server dropped";
        return;
    }
    Outgoing out = encodeEvent(nsp, name, args);
    // flush() has emptied the queue by the time these conditions hold, so a direct send does not
    // overtake older events.
    if (entry.state == NspState::Joined && m_open && (!entry.held || entry.authorised)) {
        send(out);
        return;
    }
    enqueue(nsp, entry, std::move(out));
}

SioEngine::Outgoing SioEngine::encodeEvent(const QString &nsp, const QString &name,
                                           const std::vector<SioMessage::Ptr> &args) const
{
    std::vector<SioMessage::Ptr> items;
    items.reserve(args.size() + 1);
    // The name becomes the first array item: name "msg" with the argument 1 gives ["msg",1].
    items.push_back(SioMessage::string(name.toStdString()));
    items.insert(items.end(), args.begin(), args.end());
    Outgoing out;
    const std::string json = SioJson::write(items, &out.attachments);
    SioPacket packet;
    // The writer collects binary values in out.attachments, so whether it found one decides the
    // packet type.
    packet.type = out.attachments.empty() ? SioPacket::Event : SioPacket::BinaryEvent;
    packet.attachments = int(out.attachments.size());
    packet.nsp = nsp;
    packet.payload = QByteArray(json.data(), int(json.size()));
    out.text = packet.encode();
    return out;
}

// A full queue loses its oldest events; that is said once, as a warning, until it drains.
void SioEngine::enqueue(const QString &nsp, Namespace &entry, Outgoing out)
{
    auto weight = [](const Outgoing &o) {
        qint64 bytes = o.text.size();
        for (const QByteArray &a : o.attachments)
            bytes += a.size();
        return bytes;
    };
    const qint64 bytes = weight(out);
    // With 10000 events waiting, one more pushes out the oldest. The loop also ends on an empty
    // queue, so an event heavier than the byte bound is still queued, alone.
    while (!entry.queue.empty() && (entry.queue.size() >= size_t(MaxQueued) || entry.queuedBytes + bytes > MaxQueuedBytes)) {
        if (entry.overflow++ == 0)
            qWarning().noquote() << QStringLiteral("socket.io: send queue of %1 full (%2 events or %3 bytes), "
                                                   "its oldest events are dropped until it can send")
                                        .arg(nsp).arg(MaxQueued).arg(MaxQueuedBytes);
        entry.queuedBytes -= weight(entry.queue.front());
        entry.queue.pop_front();
    }
    entry.queuedBytes += bytes;
    entry.queue.push_back(std::move(out));
}

void SioEngine::flush(const QString &nsp, Namespace &entry)
{
    if (entry.overflow > 0)
        qDebug().noquote() << QStringLiteral("socket.io: %1 events of %2 were dropped from its full send queue")
                                    .arg(entry.overflow).arg(nsp);
    entry.overflow = 0;
    entry.queuedBytes = 0;
    // Moved out first, so the entry is already empty and its counters are zero while the events
    // are sent.
    std::deque<Outgoing> queue;
    queue.swap(entry.queue);
    for (const Outgoing &out : queue)
        send(out);
}

bool SioEngine::send(const Outgoing &out)
{
    if (!m_socket)
        return false;
    if (out.text.size() > m_maxPayload) {
        // The server would close the whole connection for it.
        qDebug() << "socket.io: event larger than the server accepts dropped";
        return false;
    }
    // All attachments are checked before the text goes out; a text frame without its full set
    // would leave the server waiting for the rest.
    for (const QByteArray &a : out.attachments) {
        if (a.size() > m_maxPayload) {
            qDebug() << "socket.io: attachment larger than the server accepts dropped";
            return false;
        }
    }
    m_socket->sendTextMessage(QString::fromUtf8(out.text));
    // The order matters, because placeholders in the text refer to attachments by position.
    for (const QByteArray &a : out.attachments)
        m_socket->sendBinaryMessage(a);
    return true;
}

void SioEngine::notify(bool opened, const QString &nsp)
{
    // Fetched on each call, so a listener set later is used from the next change on. It runs right
    // here, on the engine's thread.
    SioShared::NamespaceListener listener = m_shared->listener(opened);
    if (listener)
        listener(nsp);
}
