/*
 * Declares the plugin class through which the QML engine loads the module, with the module's URI
 * in its metadata.
 */
#pragma once

#include <QQmlExtensionPlugin>

// The QML extension plugin of module RTCPeerConnection.
class RTCPeerConnectionDeclarative : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" URI "RTCPeerConnection")
public:
    explicit RTCPeerConnectionDeclarative(QObject *parent = nullptr);

    void registerTypes(const char *uri) override;
};
