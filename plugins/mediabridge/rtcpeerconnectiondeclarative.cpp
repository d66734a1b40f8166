/*
 * Makes the stream and peer connection types available to QML under the module name
 * RTCPeerConnection. The module itself is registered by a function that runs at library load; the
 * types follow when the QML engine calls registerTypes().
 */
#include "rtcpeerconnectiondeclarative.h"
#include "rtcdeclarativemediastream.h"
#include "rtcdeclarativepeerconnection.h"

#include <QDebug>
#include <QtQml>

// The module exists as soon as the library is loaded, before any type is registered.
static void registerRTCPeerConnectionModule()
{
    qmlRegisterModule("RTCPeerConnection", 1, 0);
}
Q_CONSTRUCTOR_FUNCTION(registerRTCPeerConnectionModule)

RTCPeerConnectionDeclarative::RTCPeerConnectionDeclarative(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

void RTCPeerConnectionDeclarative::registerTypes(const char *uri)
{
    // A different URI registers no types, so the importing QML finds none.
    if (qstrcmp(uri, "RTCPeerConnection") != 0) {
        qDebug().noquote() << "Unsupported URI given to load location QML plugin: " + QString::fromUtf8(uri);
        return;
    }
    qmlRegisterType<RTCDeclarativeMediaStream>(uri, 1, 0, "RTCMediaStream");
    qmlRegisterType<RTCDeclarativePeerConnection>(uri, 1, 0, "RTCPeerConnection");
    qmlRegisterModule(uri, 5, 15);
}
