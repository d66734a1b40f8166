#pragma once

#include <QImage>
#include <QQuickImageResponse>
#include <QRunnable>
#include <QSize>
#include <QString>

// One picture asked of the provider: decoded on the provider's thread pool (never on the
// interface thread), through PictureReader. A refused picture ends in an error whose text
// the Image item prints as its one warning.
class PictureResponse : public QQuickImageResponse, public QRunnable
{
    Q_OBJECT
public:
    PictureResponse(const QString &address, int maxSide, const QSize &shown);

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    void run() override;

private:
    const QString m_address;
    const int m_maxSide;
    const QSize m_shown;
    QImage m_image;
    QString m_error;
};
