/*
 * Listens on loopback and turns the bytes of each connection into recorded requests. Data gathers
 * in a buffer per socket until a head and the body length it declares have arrived; the request is
 * then stored and announced through received(), which also wakes waitForRequests(). Sockets are
 * served by the event loop, so a test must let it run before it looks at a request. The multipart
 * and QML accessors work on the stored requests.
 */
#include "httpreceiver.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

QList<QPair<QByteArray, QByteArray>> parseHeaders(const QByteArray &block)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const QByteArray &line : block.split('\n')) {
        const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
        const int colon = l.indexOf(':');
        if (colon > 0)
            headers.append({ l.left(colon).trimmed(), l.mid(colon + 1).trimmed() });
    }
    return headers;
}

// The first match wins, whatever its case. A missing header and one with an empty value look the
// same to the caller.
QByteArray findHeader(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

} // namespace

QByteArray HttpReceiver::Request::header(const QByteArray &name) const { return findHeader(headers, name); }
QByteArray HttpReceiver::Part::header(const QByteArray &name) const { return findHeader(headers, name); }

HttpReceiver::HttpReceiver(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Port 0 lets the system pick a free one, which url() then reads back from the server.
    m_server->listen(QHostAddress::LocalHost, 0);
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Numbers are not reused after a disconnect, so equal numbers on two requests mean
            // that the client kept its connection open.
            m_connectionIds.insert(socket, ++m_connections);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Both entries are keyed by the socket's address, which a later socket may get
                // again; a leftover would mix into that one's data.
                m_buffers.remove(socket);
                m_connectionIds.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString HttpReceiver::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort());
}

bool HttpReceiver::waitForRequests(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &HttpReceiver::received, &loop, &QEventLoop::quit);
    // Requests that arrived before the call count too. Each received() ends one pass and the timer
    // restarts with what is left: after 1200 of 5000 ms, 3800 remain.
    while (count() < n && !deadline.hasExpired()) {
        timer.start(int(qMax<qint64>(1, deadline.remainingTime())));
        loop.exec();
    }
    return count() >= n;
}

void HttpReceiver::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several at once: complete ones are taken off the
    // front, and a remainder waits in the buffer for the next read.
    for (;;) {
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        // The head was cut before its closing blank line, so a request without headers has no line
        // break here and lineEnd is -1.
        const int lineEnd = head.indexOf("\r\n");
        const QList<QByteArray> requestLine = head.left(lineEnd < 0 ? head.size() : lineEnd).split(' ');
        Request request;
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.headers = parseHeaders(lineEnd < 0 ? QByteArray() : head.mid(lineEnd + 2));
        request.connection = m_connectionIds.value(socket);
        // A missing or unreadable length gives 0, and the request is then taken to have no body.
        const int length = request.header("Content-Length").toInt();
        // The 4 is the blank line's "\r\n\r\n": a head of 80 bytes with a length of 10 needs 94
        // bytes. Until then nothing is removed, and the head is parsed again on the next read.
        if (buffer.size() < end + 4 + length)
            return;
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);

        if (m_silent) {
            m_requests.append(request);
            emit received();
            continue;
        }
        // One queued status is used per answered request, in order; silent requests leave the
        // queue as it is.
        const int status = m_statuses.isEmpty() ? 200 : m_statuses.dequeue();
        const bool close = request.header("Connection").compare("close", Qt::CaseInsensitive) == 0;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(status) + (status < 300 ? " OK" : " Failed") + "\r\n";
        response += "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(m_responseBody.size()) + "\r\n";
        response += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        response += m_responseBody;
        socket->write(response);
        if (close)
            socket->disconnectFromHost();
        // Stored before the signal, so that count() already includes the request when a listener
        // runs.
        m_requests.append(request);
        emit received();
    }
}

QList<HttpReceiver::Part> HttpReceiver::multipart(const Request &request)
{
    QList<Part> parts;
    const QRegularExpression re(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = re.match(QString::fromLatin1(request.header("Content-Type")));
    if (!match.hasMatch())
        return parts;
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    const QByteArray &body = request.body;
    int pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two hyphens right after the delimiter mark the end of the whole body: with boundary abc,
        // "--abc" opens a part and "--abc--" closes the last.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        // The line break before a delimiter belongs to the delimiter, so it is searched for along
        // with it and stays out of the part's body.
        const int next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        const int split = chunk.indexOf("\r\n\r\n");
        Part part;
        part.headers = parseHeaders(split < 0 ? chunk : chunk.left(split));
        part.body = split < 0 ? QByteArray() : chunk.mid(split + 4);
        parts.append(part);
        // Steps over that line break, so that pos is on the delimiter again, as the top of the
        // loop expects.
        pos = next + 2;
    }
    return parts;
}

QVariantMap HttpReceiver::requestAt(int i) const
{
    const Request &r = m_requests.at(i);
    QVariantMap headers;
    // Lower-case keys give QML one spelling to look up. Of repeated headers the map keeps the
    // last, whereas Request::header() returns the first.
    for (const auto &h : r.headers)
        headers.insert(QString::fromLatin1(h.first).toLower(), QString::fromLatin1(h.second));
    return { { QStringLiteral("method"), QString::fromLatin1(r.method) },
             { QStringLiteral("target"), QString::fromLatin1(r.target) },
             { QStringLiteral("headers"), headers },
             { QStringLiteral("body"), QString::fromUtf8(r.body) } };
}

QVariantList HttpReceiver::partsAt(int i) const
{
    QVariantList list;
    for (const Part &p : multipart(m_requests.at(i)))
        list.append(QVariantMap { { QStringLiteral("disposition"), QString::fromUtf8(p.header("Content-Disposition")) },
                                  { QStringLiteral("type"), QString::fromLatin1(p.header("Content-Type")) },
                                  { QStringLiteral("body"), QString::fromUtf8(p.body) } });
    return list;
}
