#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

// Reads a picture that somebody else sent, so that it costs what it shows and no more.
//
// A small file can announce a huge picture (a PNG of 100 kB can say 30 000 x 30 000, which
// is 3.6 GB once decoded), so the header's size is read first and a picture wider or
// higher than the bound is refused before a single row is decoded. A picture within the
// bound is decoded straight to the size it is shown at (never larger than it is), so a
// 128 x 128 item holds a 128 x 128 image, whatever the file's size.
class PictureReader
{
public:
    // The largest side any caller may allow: the server keeps photos within this too.
    static constexpr int MaxSide = 2048;
    // The formats read (as QImageReader names them); others are refused unread.
    static const QList<QByteArray> Formats;

    struct Result {
        QImage image;      // null on refusal or failure
        QSize announced;   // what the header said (invalid when it said nothing)
        QString error;     // empty on success; says why otherwise
    };

    // `maxSide` is clamped to 1..MaxSide. `shown` is the size the picture is shown at, in
    // device pixels; an empty or invalid side leaves that side free (the other one then
    // sets the scale). The decoded picture keeps its aspect and covers `shown`.
    static Result read(const QByteArray &bytes, int maxSide, const QSize &shown);

    // The bytes of a "data:image/...;base64," address; false when the address is not one
    // (another kind, or base64 with errors).
    static bool decodeDataUrl(const QString &address, QByteArray *bytes, QString *error);

    // Why a picture whose header announces `announced` is refused under the bound, or "".
    static QString refusal(const QSize &announced, int maxSide);

    // The size to decode a picture of `size` at, to cover `shown` without growing.
    static QSize decodeSize(const QSize &size, const QSize &shown);
};
