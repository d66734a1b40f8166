#pragma once

#include <QQuickItem>

// Push messaging has no desktop service: the surface exists for the sign-in page.
class FirebaseMessagingItem : public QQuickItem
{
    Q_OBJECT
public:
    explicit FirebaseMessagingItem(QQuickItem *parent = nullptr);

    Q_INVOKABLE void subscribe(const QString &topic);
    Q_INVOKABLE void unSubscribe(const QString &topic);

signals:
    void message(const QString &json);
    void tokenReceived(const QString &json);
};
