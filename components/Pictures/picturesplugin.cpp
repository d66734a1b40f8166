/*
 * Registers module Pictures 1.0, which has no types, and adds the picture provider to an engine
 * unless it has one already. The engine owns the provider.
 */
#include "picturesplugin.h"
#include "pictureprovider.h"

#include <QQmlEngine>

void PicturesPlugin::registerTypes(const char *uri)
{
    qmlRegisterModule(uri, 1, 0);
}

void PicturesPlugin::initializeEngine(QQmlEngine *engine, const char *uri)
{
    Q_UNUSED(uri)
    if (!engine->imageProvider(QStringLiteral("pictures")))
        engine->addImageProvider(QStringLiteral("pictures"), new PictureProvider);
}
