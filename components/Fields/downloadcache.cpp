/*
 * Trims one folder in a single pass from the oldest file to the newest, with the files in keep
 * taken out first, so they are neither removed nor counted.
 */
#include "downloadcache.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace DownloadCache {

int prune(const QString &folder, const QDateTime &staleBefore, qint64 maxBytes,
          const QSet<QString> &keep)
{
    QFileInfoList others;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : files) {
        if (!keep.contains(info.absoluteFilePath()))
            others.append(info);
    }
    // Oldest first, so that the size rule removes what has waited longest.
    std::sort(others.begin(), others.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    qint64 total = 0;
    for (const QFileInfo &info : others)
        total += info.size();
    int removed = 0;
    for (const QFileInfo &info : others) {
        // In age order, once a file is fresh and the total fits, the later ones need no look.
        // Three fresh files of 100 bytes with maxBytes 250 lose only the oldest.
        if (info.lastModified() >= staleBefore && total <= maxBytes)
            break;
        if (QFile::remove(info.absoluteFilePath())) {
            ++removed;
            total -= info.size();
        } else {
            qDebug() << "File.write: cannot remove an old download";
        }
    }
    return removed;
}

} // namespace DownloadCache
