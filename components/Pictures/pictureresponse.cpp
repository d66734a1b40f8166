#include "pictureresponse.h"
#include "picturereader.h"

#include <QQuickTextureFactory>

PictureResponse::PictureResponse(const QString &address, int maxSide, const QSize &shown)
    : m_address(address), m_maxSide(maxSide), m_shown(shown)
{
    setAutoDelete(false);
}

QQuickTextureFactory *PictureResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

void PictureResponse::run()
{
    QByteArray bytes;
    if (PictureReader::decodeDataUrl(m_address, &bytes, &m_error)) {
        PictureReader::Result read = PictureReader::read(bytes, m_maxSide, m_shown);
        m_image = read.image;
        m_error = read.error;
    }
    if (!m_error.isEmpty())
        m_error = QStringLiteral("Pictures: ") + m_error;
    emit finished();
}
