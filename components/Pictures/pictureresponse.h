#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickImageResponse>
#include <QRunnable>
#include <QSize>
#include <QString>

class QNetworkReply;
class QThreadPool;

// One picture asked of the provider. A "data:" address is decoded on the pool; an
// http(s) address is first downloaded on the thread that asked (the Image loader's, never
// the interface thread), at most MaxBytes, and given up as soon as the bytes received so
// far hold a header that announces more than the bound. Decoding is PictureReader's, on
// the pool. Every path ends in `finished`; a refusal ends in an error whose text the Image
// item prints as its one warning.
class PictureResponse : public QQuickImageResponse, public QRunnable
{
    Q_OBJECT
public:
    // What a picture file may weigh: a 2048 x 2048 picture stored without compression.
    static constexpr qint64 MaxBytes = 2048LL * 2048 * 4 + 65536;
    // How far into a download its header is looked for.
    static constexpr int HeaderBytes = 65536;
    // A server that stops sending ends the download after this long without data.
    static constexpr int TransferTimeoutMs = 20000;

    PictureResponse(const QString &address, int maxSide, const QSize &shown, QThreadPool *pool);

    // Begins the work, on the thread the response lives in.
    void start();

    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    void cancel() override;
    void run() override;

private:
    void download();
    void onReadyRead();
    void onDownloaded();
    void fail(const QString &error);

    const QString m_address;
    const int m_maxSide;
    const QSize m_shown;
    QThreadPool *const m_pool;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_bytes;
    bool m_headerChecked = false;
    QImage m_image;
    QString m_error;
};
