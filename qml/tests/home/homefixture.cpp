// Fixtures for the home tests: the reference server's address, and a scripted HTTP server
// whose every request is handed to QML, which answers it (or holds it) as the case needs:
// wrong shapes, non-JSON bodies and HTTP errors that the reference server never sends.
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>

class ScriptedServer : public QTcpServer
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url CONSTANT)

public:
    explicit ScriptedServer(QObject *parent) : QTcpServer(parent)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    // Answers request `id`; a request without an answer stays open. A content type that
    // ends in ";base64" has its body given in base64 (a picture), sent as its bytes.
    Q_INVOKABLE void respond(int id, int status, const QString &contentType, const QString &body)
    {
        QTcpSocket *socket = m_open.take(id);
        if (!socket)
            return;
        const bool base64 = contentType.endsWith(QLatin1String(";base64"));
        const QByteArray bytes = base64 ? QByteArray::fromBase64(body.toLatin1()) : body.toUtf8();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Scripted\r\n";
        head += "Content-Type: " + (base64 ? contentType.chopped(7) : contentType).toUtf8() + "\r\n";
        head += "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head + bytes);
        socket->disconnectFromHost();
    }

signals:
    // `target` is the request's path and query exactly as sent.
    void request(int id, const QString &method, const QString &target);

private:
    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        int length = 0;
        for (const QByteArray &line : lines) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toInt();
        }
        if (buffer.size() < end + 4 + length)
            return;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        buffer.clear();
        const int id = ++m_next;
        m_open.insert(id, socket);
        emit request(id, QString::fromUtf8(first.value(0)), QString::fromUtf8(first.value(1)));
    }

    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<int, QTcpSocket *> m_open;
    int m_next = 0;
};

void miravaQuickTestSetup(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty("scripted", new ScriptedServer(engine));
    engine->rootContext()->setContextProperty("serverUrl",
        QString::fromLocal8Bit(qgetenv("MIRAVA_SERVER_URL")));
}

#include "homefixture.moc"
