/*
 * Accepts topic subscriptions from QML and ignores them, so the calls have no effect.
 */
#include "firebasemessagingitem.h"

FirebaseMessagingItem::FirebaseMessagingItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void FirebaseMessagingItem::subscribe(const QString &topic)
{
    Q_UNUSED(topic)
}

void FirebaseMessagingItem::unSubscribe(const QString &topic)
{
    Q_UNUSED(topic)
}
