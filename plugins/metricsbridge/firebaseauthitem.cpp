#include "firebaseauthitem.h"

#include <QDesktopServices>
#include <QUrl>

FirebaseAuthItem::FirebaseAuthItem(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void FirebaseAuthItem::verifyPhoneNumber(const QString &phone)
{
    Q_UNUSED(phone)
}

void FirebaseAuthItem::signIn(const QJsonObject &params)
{
    const QString url = params.value(QStringLiteral("url")).toString();
    const QString network = params.value(QStringLiteral("network")).toString();
    const QUrl address(url + QStringLiteral("/#") + network + QStringLiteral("/firebase"), QUrl::TolerantMode);

    // Only web pages go to the browser: a configured address with another scheme
    // (file:, a custom handler) must not turn sign-in into opening arbitrary things.
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return;
    QDesktopServices::openUrl(address);
}

void FirebaseAuthItem::signOut()
{
}
