#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>

// The download folder's files are fresh names per download and nothing reads them after
// the run that wrote them, so without a rule the folder grows by every promotional video
// of every start. Files that other runs left are removed once they are old or once the
// folder holds too much; files this process wrote (a video may be playing) are kept.
namespace DownloadCache {

constexpr qint64 DefaultMaxAgeSeconds = 24 * 60 * 60;
constexpr qint64 DefaultMaxBytes = 256LL * 1024 * 1024;

// Removes from folder every regular file outside keep last modified before staleBefore,
// then, while the files outside keep add up to more than maxBytes, the oldest of them.
// Returns how many files it removed.
int prune(const QString &folder, const QDateTime &staleBefore, qint64 maxBytes,
          const QSet<QString> &keep);

} // namespace DownloadCache
