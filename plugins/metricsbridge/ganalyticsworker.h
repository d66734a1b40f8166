#pragma once

#include "ganalytics.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <functional>

class QNetworkAccessManager;

// Sends the queued analytics messages one at a time, driven by its timer.
class GAnalyticsWorker : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    static constexpr qint64 maxMessageAgeMs = 14400000; // four hours
    static constexpr int defaultTransferTimeoutMs = 30000;
    // A collector that does not accept posts is tried again after the send interval,
    // then after twice as long each time, up to this.
    static constexpr int defaultMaxRetryDelayMs = 300000;
    // Beyond this many waiting messages the oldest go.
    static constexpr int defaultMaxQueueLength = 1000;
    static const char defaultCollectUrl[];

    explicit GAnalyticsWorker(GAnalytics *parent);

    QJsonObject buildBody(const QString &category, const QString &eventName) const;
    void enqueue(const QJsonObject &body);
    void enable(bool enabled);

    int queueLength() const { return m_queue.size(); }
    void setSendInterval(int milliseconds);
    int retryDelay() const { return m_retryDelay; }
    void setMaxRetryDelay(int milliseconds) { m_maxRetryDelay = milliseconds; }
    void setMaxQueueLength(int length) { m_maxQueueLength = length; }
    // Tests move time forward without waiting four hours.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // A collector that stops answering must not hold the queue for ever.
    void setTransferTimeout(int milliseconds) { m_request.setTransferTimeout(milliseconds); }

public slots:
    void postMessage();
    void postMessageFinished();

private:
    friend class GAnalytics;

    struct QueuedMessage
    {
        QJsonObject body;
        QDateTime queuedAt;
    };

    void log(GAnalytics::LogLevel level, const QString &text) const;
    void postFailed(const QString &error);
    void postSucceeded();
    QString redacted(QString text) const;

    GAnalytics *m_analytics;
    QNetworkAccessManager *m_nam = nullptr;
    QList<QueuedMessage> m_queue;
    QTimer m_timer;
    QNetworkRequest m_request;
    GAnalytics::LogLevel m_logLevel = GAnalytics::Error;
    QString m_measurementId;
    QString m_apiSecret;
    QString m_clientId;
    QString m_collectUrl;
    QString m_appName;
    QString m_appVersion;
    bool m_enabled = false;
    int m_sendInterval = 30000;
    int m_retryDelay = 0; // 0 while the collector accepts posts
    int m_maxRetryDelay = defaultMaxRetryDelayMs;
    int m_maxQueueLength = defaultMaxQueueLength;
    bool m_dropping = false;
    Clock m_clock;
};
