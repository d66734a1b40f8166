#pragma once

#include <QQmlExtensionPlugin>

// Module Pictures: adds the "pictures" image provider to every engine that imports it.
class PicturesPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid URI "Pictures")
public:
    void registerTypes(const char *uri) override;
    void initializeEngine(QQmlEngine *engine, const char *uri) override;
};
