/*
 * Registers the singleton FontAwesome 1.0; the callback makes a new object for each engine that
 * asks.
 */
#include "fontawesomeplugin.h"
#include "fontawesomesingleton.h"

#include <QtQml>

void FontAwesomePlugin::registerTypes(const char *uri)
{
    qmlRegisterSingletonType<FontAwesomeSingleton>(uri, 1, 0, "FontAwesome",
        [](QQmlEngine *, QJSEngine *) -> QObject * { return new FontAwesomeSingleton; });
}
