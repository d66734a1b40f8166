#pragma once

#include <QQmlExtensionPlugin>

// The Router module's plugin: registers SocketIO 1.0 for the URI "Router" only.
class RouterDeclarative : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QQmlExtensionInterface/1.0" FILE "router.json")
public:
    void registerTypes(const char *uri) override;
};
