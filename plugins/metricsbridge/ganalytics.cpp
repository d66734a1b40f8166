/*
 * Puts a plain interface in front of the worker. Most settings are written straight into its
 * fields; enabling and the send interval go through its methods because they also act on the
 * timer. sendEvent() only builds a body and queues it, so it returns without waiting for the
 * network.
 */
#include "ganalytics.h"
#include "ganalyticsworker.h"

GAnalytics *GAnalytics::instance()
{
    // Deliberately never deleted: unsent messages are dropped at exit anyway, and
    // the network manager must not outlive the application object.
    static GAnalytics *sender = new GAnalytics;
    return sender;
}

GAnalytics::GAnalytics(QObject *parent)
    : QObject(parent)
    , m_worker(new GAnalyticsWorker(this))
{
}

void GAnalytics::setClientId(const QString &clientId) { m_worker->m_clientId = clientId; }
QString GAnalytics::clientId() const { return m_worker->m_clientId; }
void GAnalytics::setMeasurementId(const QString &measurementId) { m_worker->m_measurementId = measurementId; }
void GAnalytics::setApiSecret(const QString &apiSecret) { m_worker->m_apiSecret = apiSecret; }
void GAnalytics::setCollectUrl(const QString &collectUrl) { m_worker->m_collectUrl = collectUrl; }
void GAnalytics::setLogLevel(LogLevel level) { m_worker->m_logLevel = level; }
GAnalytics::LogLevel GAnalytics::logLevel() const { return m_worker->m_logLevel; }
void GAnalytics::setEnabled(bool enabled) { m_worker->enable(enabled); }
bool GAnalytics::isEnabled() const { return m_worker->m_enabled; }
void GAnalytics::setSendInterval(int milliseconds) { m_worker->setSendInterval(milliseconds); }

void GAnalytics::sendEvent(const QString &category, const QString &eventName,
                           const QString &eventParamName, const QString &eventParamValue)
{
    // Only the value reaches the message, as a suffix: "open" with value "1" is sent as "open_1",
    // with an empty value as "open".
    Q_UNUSED(eventParamName)
    const QString name = eventParamValue.isEmpty() ? eventName : eventName + QLatin1Char('_') + eventParamValue;
    // The body takes the client id as it is now; a later setClientId() does not change events
    // already queued.
    m_worker->enqueue(m_worker->buildBody(category, name));
}

void GAnalytics::sendEvent(const QString &eventName)
{
    sendEvent(QString(), eventName, QString(), QString());
}
