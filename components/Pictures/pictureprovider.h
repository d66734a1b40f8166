#pragma once

#include <QQuickAsyncImageProvider>

// image://pictures/<largest side>/<address>: a picture that somebody else sent, with the
// largest width or height the caller allows (clamped to PictureReader::MaxSide). The
// address is a "data:image/...;base64," one, as reactions carry their photo, or an
// http(s) one, as avatars, tiles and promotional pictures come. The size the Image asks
// for (its sourceSize) is the size it is decoded at.
//
// Pictures decode on a pool of two threads shared by every engine: a flood of them queues
// instead of taking every core, and the interface thread never decodes one.
class PictureProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
