#include "instancechannel.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QUrl>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#elif !defined(Q_OS_WIN)
#include <unistd.h>
#endif

namespace {
// A mirava:// address is short; anything longer is not one.
const int maximumMessage = 4096;
// Counted from accept(), so the time a busy instance needs to get there is not part of it.
const int connectionLifetimeMs = 2000;
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");
}

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
}

InstanceChannel::~InstanceChannel() = default;

QString InstanceChannel::serverName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Mirava-") + qEnvironmentVariable("USERNAME");
#else
    const QString name = QStringLiteral("Mirava-%1").arg(getuid());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // With a full path the socket is created exactly there; a bare name ends up in the system's
    // temporary folder. The folder is checked because a variable pointing nowhere would leave no
    // place for the socket.
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QLatin1Char('/') + name + QStringLiteral(".socket");
    return name;
#endif
}

bool InstanceChannel::isAddress(const QString &text)
{
    if (text.isEmpty() || text.size() > maximumMessage)
        return false;
    // A newline inside the text would end the message early, because readFrom() takes a single
    // line.
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    if (!text.startsWith(QLatin1String("mirava://"), Qt::CaseInsensitive))
        return false;
    return QUrl(text).isValid();
}

QString InstanceChannel::addressIn(const QStringList &arguments)
{
    // Argument 0 is the program itself.
    for (int i = 1; i < arguments.size(); ++i) {
        if (isAddress(arguments.at(i)))
            return arguments.at(i);
    }
    return QString();
}

bool InstanceChannel::forward(const QString &address, int timeoutMs, int answerTimeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // The address may carry a sign-in token: it goes to this user's instance or nowhere.
    if (!samePeerUser(&socket)) {
        qWarning("The local socket for opened addresses belongs to another user; not handing over");
        return false;
    }
    socket.write(address.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    QByteArray reply;
    // The answer may come in pieces, "o" and then "k\n", so reading goes on until three bytes are
    // there. Each wait gets the full timeout again. A receiver that refuses the message closes the
    // connection, which ends the wait early and leaves the reply short.
    while (reply.size() < acknowledgement.size() && socket.waitForReadyRead(answerTimeoutMs))
        reply += socket.readAll();
    if (reply != acknowledgement) {
        qWarning("The running instance did not confirm the opened address; starting anew");
        return false;
    }
    qDebug("Opened address handed to the running instance");
    return true;
}

bool InstanceChannel::listen()
{
    const QString name = serverName();
    // Has to precede listen(), which applies the access rights when it creates the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(name))
        return true;
    if (m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // An address in use can mean a live instance or just a leftover socket file. Only a live
        // one accepts a connection, so the probe decides whether the name may be removed; removing
        // it under a running instance would cut that one off from later starts.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(500)) {
            const bool ours = samePeerUser(&probe);
            probe.abort();
            if (!ours) {
                qWarning("The local socket for opened addresses is held by another user");
                return false;
            }
            qDebug("Another instance receives the opened addresses");
            return false;
        }
        // Left behind by an instance that did not end cleanly.
        QLocalServer::removeServer(name);
        if (m_server->listen(name))
            return true;
    }
    qWarning("Opened addresses from later starts cannot be received: the local socket is unavailable");
    return false;
}

void InstanceChannel::accept()
{
    // Several clients may be queued by the time this runs, so the queue is emptied; a null pointer
    // marks its end.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Checked before readyRead is connected, so that nothing another user sends reaches
        // readFrom().
        if (!samePeerUser(socket)) {
            qWarning("Refused a local connection from another user");
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A client that connects and says nothing must not hold a socket forever.
        QTimer::singleShot(connectionLifetimeMs, socket, [socket] { socket->abort(); socket->deleteLater(); });
    }
}

void InstanceChannel::readFrom(QLocalSocket *socket)
{
    // Without a complete line the bytes stay buffered in the socket and the next readyRead tries
    // again. The size limit keeps a sender that never ends its line from filling memory.
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maximumMessage) {
            qWarning("Ignored an oversized message from a second start");
            socket->abort();
        }
        return;
    }
    // The two extra bytes leave room for the line end. It has to be trimmed off, since isAddress()
    // refuses control characters.
    const QString text = QString::fromUtf8(socket->readLine(maximumMessage + 2)).trimmed();
    if (!isAddress(text)) {
        qWarning("Ignored a message from a second start that is not a mirava address");
        socket->disconnectFromServer();
        return;
    }
    // The answer goes out before the signal, so the second start does not wait for whatever the
    // receivers do. disconnectFromServer() still sends pending bytes, where abort() would drop
    // them.
    socket->write(acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    emit addressReceived(text);
}

bool InstanceChannel::samePeerUser(QLocalSocket *socket)
{
#ifdef Q_OS_LINUX
    struct ucred credentials;
    socklen_t length = sizeof(credentials);
    // The kernel supplies these credentials, not the peer's own message. If they cannot be read,
    // the peer counts as another user.
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
#else
    // Elsewhere the socket's access rights already keep other users out.
    Q_UNUSED(socket)
    return true;
#endif
}
