/*
 * The QML extension plugin of module Fields; registerTypes() supplies its types.
 */
#pragma once

#include <QQmlExtensionPlugin>

class FieldsPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid URI "Fields")
public:
    void registerTypes(const char *uri) override;
};
