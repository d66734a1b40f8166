// Puts the socket.io test server (the official server, libs/socketio/tests/server.js) in
// the test's engine as `testServer`, and the reference application server, started when a
// test asks for it, as `referenceServer`.
#include "referenceserver.h"
#include "testserver.h"

#include <QQmlContext>
#include <QQmlEngine>

void miravaQuickTestSetup(QQmlEngine *engine)
{
    auto *server = new TestServer(engine);
    if (!server->start())
        qFatal("the socket.io test server did not start");
    engine->rootContext()->setContextProperty(QStringLiteral("testServer"), server);
    engine->rootContext()->setContextProperty(QStringLiteral("referenceServer"), new ReferenceServer(engine));
}
