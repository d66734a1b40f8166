#include "pictureprovider.h"
#include "picturereader.h"
#include "pictureresponse.h"

#include <QThreadPool>

#include <algorithm>

namespace {
QThreadPool *decodePool()
{
    static QThreadPool pool;
    static const bool sized = (pool.setMaxThreadCount(2), true);
    Q_UNUSED(sized)
    return &pool;
}
} // namespace

QQuickImageResponse *PictureProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    const int slash = id.indexOf(QLatin1Char('/'));
    bool numeric = false;
    const int maxSide = id.leftRef(std::max(slash, 0)).toInt(&numeric);
    // A bound that is not a number (a setting left out) gets the largest one.
    auto *response = new PictureResponse(id.mid(slash + 1), numeric ? maxSide : PictureReader::MaxSide,
                                         requestedSize, decodePool());
    // Started from the caller's event loop, once the caller has connected to `finished`:
    // a quick refusal must not finish before anybody listens.
    QMetaObject::invokeMethod(response, &PictureResponse::start, Qt::QueuedConnection);
    return response;
}
