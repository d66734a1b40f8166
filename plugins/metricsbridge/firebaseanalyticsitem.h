/*
 * Lets QML switch analytics on with a JSON configuration and log events by name.
 */
#pragma once

#include <QQuickItem>

class GAnalytics;

// QML face of the shared analytics sender.
class FirebaseAnalyticsItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit FirebaseAnalyticsItem(QQuickItem *parent = nullptr);

    Q_INVOKABLE void enable(const QString &json);
    Q_INVOKABLE void logEvent(const QString &name);
    Q_INVOKABLE void logEvent(const QString &name, const QString &parameter_name);

signals:
    void enabled(const QString &result);

private:
    // The process-wide instance, shared with other items and not owned by this one.
    GAnalytics *m_analytics;
};
