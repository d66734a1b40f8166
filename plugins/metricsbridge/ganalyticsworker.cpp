/*
 * Keeps messages in a queue and posts them to the collector one after another. A repeating timer
 * calls postMessage(), which stops the timer, sends the head of the queue and leaves the rest to
 * postMessageFinished(). Success removes the head and calls postMessage() again at once, so a
 * backlog drains without waiting for ticks; failure leaves the message in place and restarts the
 * timer with a longer delay. m_retryDelay carries the state between tries: 0 means that no failure
 * is outstanding.
 */
#include "ganalyticsworker.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrl>

const char GAnalyticsWorker::defaultCollectUrl[] = "https://www.google-analytics.com/mp/collect";

namespace {

QString platformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#else
    return QStringLiteral("Linux");
#endif
}

} // namespace

GAnalyticsWorker::GAnalyticsWorker(GAnalytics *parent)
    : QObject(parent)
    , m_analytics(parent)
    , m_collectUrl(QString::fromLatin1(defaultCollectUrl))
    , m_appName(QCoreApplication::applicationName())
    , m_appVersion(QCoreApplication::applicationVersion())
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    m_timer.setInterval(m_sendInterval);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &GAnalyticsWorker::postMessage);

    m_request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    m_request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("%1/%2").arg(m_appName, m_appVersion));
    m_request.setTransferTimeout(defaultTransferTimeoutMs);
}

QJsonObject GAnalyticsWorker::buildBody(const QString &category, const QString &eventName) const
{
    QJsonObject params;
    params.insert(QStringLiteral("category"), category);
    params.insert(QStringLiteral("engagement_time_msec"), 100);
    params.insert(QStringLiteral("os"), platformName());
    // The same id serves as session and as client.
    params.insert(QStringLiteral("session_id"), m_clientId);

    QJsonObject event;
    event.insert(QStringLiteral("name"), eventName);
    event.insert(QStringLiteral("params"), params);

    QJsonObject body;
    body.insert(QStringLiteral("client_id"), m_clientId);
    body.insert(QStringLiteral("events"), QJsonArray { event });
    return body;
}

void GAnalyticsWorker::enqueue(const QJsonObject &body)
{
    // A limit of 0 or less means no limit. With a limit of 4 and 4 waiting, the oldest one goes
    // and the new one makes it 4 again.
    if (m_maxQueueLength > 0 && m_queue.size() >= m_maxQueueLength) {
        if (!m_dropping)
            log(GAnalytics::Error, QStringLiteral("%1 messages wait to be sent: the oldest are dropped").arg(m_queue.size()));
        // Keeps the log to one line per overflow. The flag is cleared only when a message arrives
        // while fewer than half the limit wait, so a queue hovering at the limit does not log each
        // time.
        m_dropping = true;
        while (m_queue.size() >= m_maxQueueLength)
            m_queue.removeFirst();
    } else if (m_queue.size() < m_maxQueueLength / 2) {
        m_dropping = false;
    }
    // The time is stored with the body because postMessage() judges the age when it sends, which
    // can be much later.
    m_queue.append({ body, m_clock() });
}

void GAnalyticsWorker::setSendInterval(int milliseconds)
{
    m_sendInterval = milliseconds;
    // A new interval (a new enable) starts trying at once again.
    m_retryDelay = 0;
    // This restarts the countdown of a running timer but does not start a stopped one.
    m_timer.setInterval(milliseconds);
}

void GAnalyticsWorker::enable(bool enabled)
{
    // Starting only on the change from off to on keeps a repeated enable from restarting the
    // countdown. Switching off leaves the queue as it is.
    if (enabled && !m_enabled)
        m_timer.start();
    else if (!enabled)
        m_timer.stop();
    m_enabled = enabled;
}

void GAnalyticsWorker::postMessage()
{
    // Only an expired message leads to another round; the other paths return.
    for (;;) {
        if (m_queue.isEmpty()) {
            // An earlier round or a finished send may have stopped the timer, and without it later
            // messages would not be picked up.
            m_timer.start();
            return;
        }
        // A tick during the request would post the same head again, so the timer rests until the
        // answer is in.
        m_timer.stop();
        // The connection is kept open only when another message waits behind the head.
        const QByteArray connection = m_queue.size() > 1 ? "keep-alive" : "close";

        // Messages older than four hours are no longer accepted by the collector.
        const QueuedMessage &head = m_queue.first();
        // A message exactly at the limit is still sent. head refers into the queue, so after
        // removeFirst() it must not be used and the loop takes a fresh one.
        if (head.queuedAt.msecsTo(m_clock()) > maxMessageAgeMs) {
            m_queue.removeFirst();
            continue;
        }

        const QByteArray body = QJsonDocument(head.body).toJson(QJsonDocument::Compact);
        m_request.setRawHeader("Connection", connection);
        m_request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());

        if (m_measurementId.isEmpty())
            log(GAnalytics::Error, QStringLiteral("google analytics measurement id was not set!"));
        if (m_apiSecret.isEmpty())
            log(GAnalytics::Error, QStringLiteral("google analytics api seceret was not set!"));

        // A collect URL that already ends in "?a=1" goes on with "&measurement_id=", one without a
        // query with "?measurement_id=".
        const QChar joiner = m_collectUrl.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
        const QString query = QStringLiteral("measurement_id=%1&api_secret=%2").arg(m_measurementId, m_apiSecret);
        m_request.setUrl(QUrl(m_collectUrl + joiner + query));

        // The URL carries the API secret: only the body is ever logged.
        log(GAnalytics::Debug, QStringLiteral("GA Query string = ") + QString::fromUtf8(body));

        if (!m_nam) {
            // Created at the first send; NoProxy makes it connect directly, whatever proxy the
            // application has set.
            m_nam = new QNetworkAccessManager(this);
            m_nam->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        }
        QNetworkReply *reply = m_nam->post(m_request, body);
        connect(reply, &QNetworkReply::finished, this, &GAnalyticsWorker::postMessageFinished);
        return;
    }
}

void GAnalyticsWorker::postMessageFinished()
{
    // sender() is null unless a signal led here, so a direct call does nothing.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // A request without an HTTP answer has no status and gives 0, so it counts as failed just like
    // a 404 or a 500.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        postFailed(reply->errorString());
        reply->deleteLater();
        return;
    }
    log(GAnalytics::Debug, QStringLiteral("Message sent"));
    postSucceeded();
    if (!m_queue.isEmpty())
        m_queue.removeFirst();
    reply->deleteLater();
    // Sends the next message at once or, with the queue empty, sets the timer going again.
    postMessage();
}

// The message stays at the head of the queue; the next try waits longer each time, and
// only the change from working to failing is logged.
void GAnalyticsWorker::postFailed(const QString &error)
{
    if (m_retryDelay == 0) {
        log(GAnalytics::Error, QStringLiteral("Error posting message: %1").arg(redacted(error)));
        log(GAnalytics::Error, QStringLiteral("Collector unreachable: retrying with growing delays up to %1 s")
                                   .arg(m_maxRetryDelay / 1000));
        // The first retry waits one normal interval and later ones double it: from 3000 ms to
        // 6000, 12000 and on up to m_maxRetryDelay.
        m_retryDelay = m_sendInterval;
    } else {
        log(GAnalytics::Debug, QStringLiteral("Error posting message: %1").arg(redacted(error)));
        // Doubling in 64 bits cannot overflow before the cap is applied.
        m_retryDelay = int(qMin<qint64>(qint64(m_retryDelay) * 2, m_maxRetryDelay));
    }
    // Caps a first delay taken from a long interval as well. The minimum of 1 matters for an
    // interval of 0: a stored 0 would make the next failure look like the first.
    m_retryDelay = qMax(1, qMin(m_retryDelay, m_maxRetryDelay));
    m_timer.setInterval(m_retryDelay);
    m_timer.start();
}

void GAnalyticsWorker::postSucceeded()
{
    if (m_retryDelay == 0)
        return;
    m_retryDelay = 0;
    m_timer.setInterval(m_sendInterval);
    // Logged as Error although it is good news, so it shows wherever the failure line did.
    log(GAnalytics::Error, QStringLiteral("Collector reachable again: %1 messages to send").arg(m_queue.size()));
}

void GAnalyticsWorker::log(GAnalytics::LogLevel level, const QString &text) const
{
    // With Info set, Error is printed and Debug is not.
    if (level >= m_logLevel)
        qDebug().noquote() << "[Analytics]" << text;
}

// Qt's error texts quote the request URL, and with it the API secret.
QString GAnalyticsWorker::redacted(QString text) const
{
    // Replacing an empty string would put the marker between all characters of the text, hence the
    // check.
    if (!m_apiSecret.isEmpty()) {
        text.replace(m_apiSecret, QStringLiteral("<hidden>"));
        // In a URL the secret may stand percent-encoded, "a/b" as "a%2Fb", which the plain
        // replacement would not find.
        text.replace(QString::fromLatin1(QUrl::toPercentEncoding(m_apiSecret)), QStringLiteral("<hidden>"));
    }
    return text;
}
