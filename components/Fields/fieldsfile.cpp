/*
 * Describes files for a caller that passes a URL or a path, and stores bytes at a given local path
 * or under a fresh name in the download folder. read() and write() both go through localPath(),
 * whose empty result means not local: read() then describes the address without touching the disk,
 * while write() picks the name itself after clearing out old downloads. A failed write is told by
 * exists being false in the returned map.
 */
#include "fieldsfile.h"

#include "downloadcache.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

namespace {

// A local path for file: URLs and absolute paths, empty for everything else.
QString localPath(const QString &url)
{
    if (url.isEmpty())
        return QString();
    const QUrl parsed(url, QUrl::TolerantMode);
    if (parsed.isLocalFile())
        return QDir::cleanPath(parsed.toLocalFile());
    if (QDir::isAbsolutePath(url) && parsed.scheme().size() <= 1) // "C:/..." parses as scheme "c"
        return QDir::cleanPath(url);
    return QString();
}

// What this process downloaded: kept by the folder's clean-up, since a video may be playing.
QMutex writtenLock;
// Guarded by writtenLock. Holds absolute paths, the form in which prune() looks them up.
QSet<QString> written;

} // namespace

FieldsFile::FieldsFile(QObject *parent)
    : QObject(parent)
{
}

QString FieldsFile::downloadFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/downloads");
}

QUrl FieldsFile::pictureFolder() const
{
    const QStringList pictures = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    for (const QString &folder : pictures) {
        if (QFileInfo(folder).isDir())
            return QUrl::fromLocalFile(folder);
    }
    return QUrl::fromLocalFile(QDir::homePath());
}

QVariantMap FieldsFile::read(const QString &url) const
{
    QMimeDatabase mimes;
    const QString path = localPath(url);
    if (path.isEmpty()) {
        // Not a local file (a server address): describe it by its name only.
        const QUrl parsed(url, QUrl::TolerantMode);
        return { { QStringLiteral("path"), url },
                 { QStringLiteral("name"), parsed.fileName() },
                 { QStringLiteral("type"), mimes.mimeTypeForFile(parsed.fileName(), QMimeDatabase::MatchExtension).name() },
                 { QStringLiteral("size"), 0 },
                 { QStringLiteral("exists"), false } };
    }
    const QFileInfo info(path);
    // A missing file is only logged; the caller still gets the full map, with size 0 and exists
    // false.
    if (!info.isFile())
        qDebug() << "File.read: no such local file";
    return { { QStringLiteral("path"), path },
             { QStringLiteral("name"), info.fileName() },
             { QStringLiteral("type"), mimes.mimeTypeForFile(info).name() },
             { QStringLiteral("size"), info.isFile() ? info.size() : 0 },
             { QStringLiteral("exists"), info.isFile() } };
}

QVariantMap FieldsFile::write(const QVariant &bytes, const QString &url) const
{
    const QByteArray data = bytes.type() == QVariant::String ? bytes.toString().toUtf8() : bytes.toByteArray();
    QString path = localPath(url);
    if (path.isEmpty()) {
        // Names come from us and the content, never from the server.
        const QString suffix = QMimeDatabase().mimeTypeForData(data).preferredSuffix();
        const QString folder = downloadFolder();
        if (!QDir().mkpath(folder)) {
            qDebug() << "File.write: cannot create the download folder";
            return { { QStringLiteral("path"), QString() }, { QStringLiteral("exists"), false } };
        }
        path = folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
             + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        // The lock spans both steps, so the set cannot change while prune() reads it and two
        // writes do not prune at once. The new path is entered before its file exists, so another
        // write's clean-up already spares it.
        QMutexLocker lock(&writtenLock);
        DownloadCache::prune(folder, QDateTime::currentDateTime().addSecs(-DownloadCache::DefaultMaxAgeSeconds),
                             DownloadCache::DefaultMaxBytes, written);
        written.insert(QFileInfo(path).absoluteFilePath());
    }
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed write
    // leaves no half-written file at path and keeps what was there before.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qDebug() << "File.write: cannot store the file";
        return { { QStringLiteral("path"), QString() }, { QStringLiteral("exists"), false } };
    }
    return read(path);
}
