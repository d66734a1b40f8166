/*
 * Turns the bytes of a picture into an image, with the cheap checks ahead of the costly decode.
 * read() tells the format from the first bytes, takes the size from the header, asks refusal()
 * whether it is allowed and decodeSize() how large to decode, and only then decodes. The first
 * step that fails puts its reason in Result::error. decodeDataUrl() comes before all this, for
 * callers whose bytes arrive inside an address; no state is kept between calls.
 */
#include "picturereader.h"

#include <QBuffer>
#include <QImageReader>
#include <QtMath>

#include <algorithm>

const QList<QByteArray> PictureReader::Formats = {"png", "jpeg", "webp", "gif", "bmp"};

PictureReader::Result PictureReader::read(const QByteArray &bytes, int maxSide, const QSize &shown)
{
    Result result;
    QByteArray data = bytes;
    // QBuffer wants a pointer to a non-const array. The copy shares its data with `bytes`, so this
    // costs no second picture file in memory.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Photos and avatars are pictures of pixels; a drawing (SVG) would be parsed whole just
    // to give its size, so only these formats are read, told by their first bytes.
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (!Formats.contains(format)) {
        result.error = format.isEmpty() ? QStringLiteral("the picture's header gives no size (not a picture)")
                                        : QStringLiteral("refused a picture in the %1 format").arg(QString::fromLatin1(format));
        return result;
    }
    // imageFormat() leaves the buffer's position where it was, so the reader starts at the first
    // byte.
    QImageReader reader(&buffer, format);

    // Only the header is read here.
    result.announced = reader.size();
    if (!result.announced.isValid() || result.announced.isEmpty()) {
        result.error = QStringLiteral("the picture's header gives no size (%1)").arg(reader.errorString());
        return result;
    }
    result.error = refusal(result.announced, maxSide);
    if (!result.error.isEmpty())
        return result;
    const QSize target = decodeSize(result.announced, shown);
    if (target != result.announced)
        reader.setScaledSize(target);
    if (!reader.read(&result.image)) {
        // A decode that breaks off may leave an image behind; an error must always come with a
        // null one.
        result.image = QImage();
        result.error = QStringLiteral("the picture does not decode (%1)").arg(reader.errorString());
    }
    return result;
}

QString PictureReader::refusal(const QSize &announced, int maxSide)
{
    // A bound of 0 or less counts as 1, and 100000 counts as 2048.
    const int bound = std::clamp(maxSide, 1, int(MaxSide));
    if (announced.width() <= bound && announced.height() <= bound)
        return QString();
    return QStringLiteral("refused a picture of %1 x %2: above the bound of %3 x %3")
        .arg(announced.width()).arg(announced.height()).arg(bound);
}

QSize PictureReader::decodeSize(const QSize &size, const QSize &shown)
{
    if (size.isEmpty())
        return size;
    // The larger of the two ratios wins, so that both sides are covered: 1000 x 500 shown at 100 x
    // 100 gives 0.1 and 0.2, and is decoded at 200 x 100.
    qreal scale = 0;
    if (shown.width() > 0)
        scale = std::max(scale, qreal(shown.width()) / size.width());
    if (shown.height() > 0)
        scale = std::max(scale, qreal(shown.height()) / size.height());
    // 0 means that neither side was given; 1 or more would enlarge the picture.
    if (scale <= 0 || scale >= 1)
        return size;
    // Rounded up so that no side falls short: 1000 x 3 at a scale of 0.1 becomes 100 x 1.
    return QSize(std::max(1, qCeil(size.width() * scale)), std::max(1, qCeil(size.height() * scale)));
}

bool PictureReader::decodeDataUrl(const QString &address, QByteArray *bytes, QString *error)
{
    const int comma = address.indexOf(QLatin1Char(','));
    const QStringRef head = address.leftRef(comma);
    if (comma < 0 || !head.startsWith(QLatin1String("data:image/"), Qt::CaseInsensitive)
        || !head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive)) {
        *error = QStringLiteral("not a base64 picture address");
        return false;
    }
    // With this option a single stray character fails the whole address; the default would skip it
    // and return other bytes. `bytes` is written only on success.
    const auto decoded = QByteArray::fromBase64Encoding(address.midRef(comma + 1).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        *error = QStringLiteral("the picture address is not valid base64");
        return false;
    }
    *bytes = *decoded;
    return true;
}
