/*
 * Declares the plugin class, whose metadata ties it to the Firebase import in QML.
 */
#pragma once

#include <QQmlExtensionPlugin>

class FireBaseDeclarative : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" URI "Firebase")
public:
    explicit FireBaseDeclarative(QObject *parent = nullptr);

    void registerTypes(const char *uri) override;
};
