/*
 * The QML extension plugin of module FontAwesome; registerTypes() supplies its singleton.
 */
#pragma once

#include <QQmlExtensionPlugin>

class FontAwesomePlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid URI "FontAwesome")
public:
    void registerTypes(const char *uri) override;
};
