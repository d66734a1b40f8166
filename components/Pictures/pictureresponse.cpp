/*
 * Takes one picture from its address to a texture. start() fills m_bytes, either at once from a
 * data address or piece by piece from a download, and then queues the object itself on the pool,
 * where run() decodes. m_reply is set only while a download is under way, and clearing it marks
 * the download as over. m_bytes is used by the loading thread until the object is queued and by
 * run() from then on, so nothing may touch it after m_pool->start().
 */
#include "pictureresponse.h"
#include "picturereader.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickTextureFactory>
#include <QThreadPool>
#include <QUrl>

#include <memory>

PictureResponse::PictureResponse(const QString &address, int maxSide, const QSize &shown, QThreadPool *pool)
    : m_address(address), m_maxSide(maxSide), m_shown(shown), m_pool(pool)
{
    // The pool would otherwise delete the object after run(), though it belongs to whoever asked
    // for the picture and still has to read the result.
    setAutoDelete(false);
}

void PictureResponse::start()
{
    if (m_address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        QString error;
        if (!PictureReader::decodeDataUrl(m_address, &m_bytes, &error))
            return fail(error);
        m_pool->start(this);
        return;
    }
    // QUrl turns the scheme into lower case, so "HTTP:" passes the comparison as well.
    const QUrl url(m_address);
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        return fail(QStringLiteral("not a data: or http(s): picture address"));
    download();
}

namespace {
// One per loading thread, kept for the thread's life: its connections are reused from
// picture to picture.
QNetworkAccessManager *network()
{
    // A network manager may only be used in the thread it was made in, hence one for each thread
    // and not one for the process.
    static thread_local std::unique_ptr<QNetworkAccessManager> manager;
    if (!manager)
        manager = std::make_unique<QNetworkAccessManager>();
    return manager.get();
}
} // namespace

void PictureResponse::download()
{
    QNetworkRequest request{QUrl(m_address)};
    // Follows redirects, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMs);
    m_reply = network()->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &PictureResponse::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &PictureResponse::onDownloaded);
}

void PictureResponse::onReadyRead()
{
    // Without the header this is 0, and the limit then rests on the second test: bytes already
    // taken plus those waiting in the reply.
    const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (declared > MaxBytes || m_bytes.size() + m_reply->bytesAvailable() > MaxBytes) {
        return fail(QStringLiteral("refused a picture file of more than %1 bytes from %2")
                        .arg(MaxBytes).arg(m_reply->url().toDisplayString(QUrl::RemoveQuery)));
    }
    m_bytes += m_reply->readAll();
    if (m_headerChecked)
        return;
    // The header is the first few hundred bytes of every format: a picture that announces
    // too much is given up before the rest of it comes. Past HeaderBytes the download runs
    // to its end unprobed (the decode checks the header again), so no file is parsed anew
    // with every piece that comes.
    if (m_bytes.size() > HeaderBytes)
        m_headerChecked = true;
    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, QImageReader::imageFormat(&buffer));
    // A format not recognised in the bytes so far is no refusal here. The download goes on, and
    // PictureReader::read() judges the whole file and words the error.
    if (!PictureReader::Formats.contains(reader.format()))
        return;
    const QSize announced = reader.size();
    // The header is not complete yet; the next piece tries again.
    if (!announced.isValid())
        return;
    m_headerChecked = true;
    const QString refused = PictureReader::refusal(announced, m_maxSide);
    if (!refused.isEmpty())
        fail(refused);
}

void PictureResponse::onDownloaded()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    // Cleared before the decode is queued, so that a cancel() during the decode finds no download
    // and does not emit a `finished` in addition to the one from run().
    m_reply = nullptr;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
        return fail(QStringLiteral("the picture did not come: %1").arg(reply->errorString()));
    m_bytes += reply->readAll();
    m_pool->start(this);
}

// Only a running download can be stopped. Once the decode is queued this does nothing, and run()
// still ends the response.
void PictureResponse::cancel()
{
    if (m_reply)
        fail(QStringLiteral("cancelled"));
}

void PictureResponse::fail(const QString &error)
{
    if (m_reply) {
        QNetworkReply *reply = m_reply;
        m_reply = nullptr;
        // abort() emits the reply's finished signal at once; disconnecting first keeps that from
        // calling back into this object.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_error = QStringLiteral("Pictures: ") + error;
    emit finished();
}

QQuickTextureFactory *PictureResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

// Runs in a pool thread. The image and the error are stored before `finished` is emitted, because
// a listener may read them straight away.
void PictureResponse::run()
{
    PictureReader::Result read = PictureReader::read(m_bytes, m_maxSide, m_shown);
    m_bytes.clear();
    m_image = read.image;
    if (!read.error.isEmpty())
        m_error = QStringLiteral("Pictures: ") + read.error;
    emit finished();
}
