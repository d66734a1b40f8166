/*
 * Passes calls from QML on to the one GAnalytics object, so what one item configures applies to
 * every item in the process. enable() reads its settings from JSON, and logEvent() queues an
 * event.
 */
#include "firebaseanalyticsitem.h"
#include "ganalytics.h"
#include "ganalyticsworker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

FirebaseAnalyticsItem::FirebaseAnalyticsItem(QQuickItem *parent)
    : QQuickItem(parent)
    , m_analytics(GAnalytics::instance())
{
}

void FirebaseAnalyticsItem::enable(const QString &json)
{
    QJsonObject config = QJsonDocument::fromJson(json.toUtf8()).object();

    QString sessionId = config.value(QStringLiteral("ga_session_id")).toString();
    // A generated id is put back into the config, so the JSON sent with enabled tells the caller
    // which id is in use.
    if (sessionId.isEmpty()) {
        sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        config.insert(QStringLiteral("ga_session_id"), sessionId);
    }
    m_analytics->setClientId(sessionId);
    m_analytics->setMeasurementId(config.value(QStringLiteral("ga_measurement_id")).toString());
    m_analytics->setApiSecret(config.value(QStringLiteral("ga_api_secret")).toString());

    const QString collectUrl = config.value(QStringLiteral("ga_collect_url")).toString();
    m_analytics->setCollectUrl(collectUrl.isEmpty() ? QString::fromLatin1(GAnalyticsWorker::defaultCollectUrl) : collectUrl);

    m_analytics->setEnabled(true);
    // The timer already runs here; this changes its interval to 3 s and clears any retry delay.
    m_analytics->setSendInterval(3000);

    emit enabled(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
}

void FirebaseAnalyticsItem::logEvent(const QString &name)
{
    m_analytics->sendEvent(QString(), name, QString(), QString());
}

void FirebaseAnalyticsItem::logEvent(const QString &name, const QString &parameter_name)
{
    // The value "1" is not empty, so sendEvent() joins it to the name.
    m_analytics->sendEvent(QString(), name, parameter_name, QStringLiteral("1"));
}
