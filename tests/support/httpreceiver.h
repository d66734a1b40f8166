#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QVariant>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 receiver on loopback for tests: records every request as it
// arrived on the wire and answers with queued status codes (200 when none queued).
class HttpReceiver : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY received)
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int connection = 0; // which TCP connection carried it, from 1
        QByteArray header(const QByteArray &name) const;
    };
    struct Part
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
    };

    explicit HttpReceiver(QObject *parent = nullptr);

    QString url() const;
    int count() const { return m_requests.size(); }
    int connections() const { return m_connections; }
    const Request &request(int i) const { return m_requests.at(i); }
    Q_INVOKABLE void queueStatus(int status) { m_statuses.enqueue(status); }
    // Silent: requests are recorded but never answered.
    void setSilent(bool silent) { m_silent = silent; }
    bool waitForRequests(int n, int timeoutMs = 5000);

    static QList<Part> multipart(const Request &request);

    // For QML tests.
    Q_INVOKABLE QVariantMap requestAt(int i) const;
    Q_INVOKABLE QVariantList partsAt(int i) const;
    Q_INVOKABLE void setResponseBody(const QString &body) { m_responseBody = body.toUtf8(); }

signals:
    void received();

private:
    void onReadyRead(QTcpSocket *socket);

    QTcpServer *m_server;
    QList<Request> m_requests;
    QQueue<int> m_statuses;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QTcpSocket *, int> m_connectionIds;
    QByteArray m_responseBody = "ok";
    int m_connections = 0;
    bool m_silent = false;
};
