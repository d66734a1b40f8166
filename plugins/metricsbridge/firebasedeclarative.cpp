/*
 * Registers the Firebase QML module and its auth, messaging and analytics types, all as version
 * 1.0. The bare module is registered by a function that runs at library load; the types follow
 * when the QML engine calls registerTypes().
 */
#include "firebasedeclarative.h"
#include "firebaseanalyticsitem.h"
#include "firebaseauthitem.h"
#include "firebasemessagingitem.h"

#include <QDebug>
#include <QtQml>

// The module exists as soon as the library is loaded, before any type is registered.
static void registerFirebaseModule()
{
    qmlRegisterModule("Firebase", 1, 0);
}
Q_CONSTRUCTOR_FUNCTION(registerFirebaseModule)

FireBaseDeclarative::FireBaseDeclarative(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

void FireBaseDeclarative::registerTypes(const char *uri)
{
    // qstrcmp accepts null, so a null uri is refused here too.
    if (qstrcmp(uri, "Firebase") != 0) {
        qDebug().noquote() << "Unsupported URI given to load location QML plugin: " + QString::fromUtf8(uri);
        return;
    }
    qmlRegisterType<FirebaseAuthItem>(uri, 1, 0, "FirebaseAuth");
    qmlRegisterType<FirebaseMessagingItem>(uri, 1, 0, "FirebaseMessaging");
    qmlRegisterType<FirebaseAnalyticsItem>(uri, 1, 0, "FirebaseAnalytics");
}
