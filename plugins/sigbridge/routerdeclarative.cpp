/*
 * Registers the QML module Router 1.0 as soon as the library is loaded, and its type SocketIO when
 * the engine calls registerTypes.
 */
#include "routerdeclarative.h"
#include "socketioitem.h"

#include <QDebug>
#include <QtQml>

namespace {
void registerRouterModule()
{
    qmlRegisterModule("Router", 1, 0);
}
}
Q_CONSTRUCTOR_FUNCTION(registerRouterModule)

void RouterDeclarative::registerTypes(const char *uri)
{
    if (qstrcmp(uri, "Router") != 0) {
        qDebug().noquote().nospace() << "Unsupported URI given to load location QML plugin: " << uri;
        return;
    }
    qmlRegisterType<SocketIOItem>(uri, 1, 0, "SocketIO");
}
