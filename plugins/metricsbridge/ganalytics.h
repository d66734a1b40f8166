/*
 * Declares the single object through which the process sends analytics, with queue, timer and
 * network kept behind a worker. The private constructor leaves instance() as the way to get it.
 */
#pragma once

#include <QObject>
#include <QString>

class GAnalyticsWorker;

// The process-wide analytics sender. Items share it; it lives until the process ends.
class GAnalytics : public QObject
{
    Q_OBJECT
public:
    // The order matters: levels are compared as numbers, and those below the one set are not
    // printed.
    enum LogLevel { Debug = 0, Info = 1, Error = 2 };
    Q_ENUM(LogLevel)

    static GAnalytics *instance();

    GAnalyticsWorker *worker() const { return m_worker; }

    void setClientId(const QString &clientId);
    QString clientId() const;
    void setMeasurementId(const QString &measurementId);
    void setApiSecret(const QString &apiSecret);
    void setCollectUrl(const QString &collectUrl);
    void setLogLevel(LogLevel level);
    LogLevel logLevel() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setSendInterval(int milliseconds);

public slots:
    void sendEvent(const QString &category, const QString &eventName,
                   const QString &eventParamName = QString(),
                   const QString &eventParamValue = QString());
    void sendEvent(const QString &eventName);

private:
    explicit GAnalytics(QObject *parent = nullptr);

    // Created in the constructor as a child of this object.
    GAnalyticsWorker *m_worker;
};
