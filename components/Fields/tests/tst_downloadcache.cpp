/*
 * Checks which files DownloadCache::prune() deletes from a folder. Each row of prune_data()
 * describes five files by age, size and whether they are to be kept; prune() creates them in a
 * temporary folder, runs the clean-up with a limit of 24 hours and the row's size, and compares
 * what is left on disk. A separate test covers a folder that does not exist.
 */
#include "downloadcache.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The download folder's clean-up against real files with set modification times.
class TestDownloadCache : public QObject
{
    Q_OBJECT

    struct Entry {
        const char *name;
        // Counted back from the `now` handed to make().
        int ageHours;
        int kilobytes;
        bool keep;
    };

    // Creates one file and returns its absolute path. QVERIFY can only be used in a function that
    // returns nothing, so a failure is told by an empty string, which the caller checks.
    static QString make(const QTemporaryDir &dir, const Entry &entry, const QDateTime &now)
    {
        const QString path = dir.filePath(QString::fromLatin1(entry.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(entry.kilobytes * 1024, 'x')) < 0)
            return QString();
        file.flush(); // a later flush would stamp the file again
        // Setting the time needs the file open, so this comes before the file closes at the end of
        // the function.
        if (!file.setFileTime(now.addSecs(-3600LL * entry.ageHours), QFileDevice::FileModificationTime))
            return QString();
        return QFileInfo(path).absoluteFilePath();
    }

private slots:
    void prune_data()
    {
        // Position i in the three lists describes the same file: 0 is "a", 4 is "e".
        QTest::addColumn<QList<int>>("ages");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<QList<bool>>("keeps");
        QTest::addColumn<qint64>("maxKilobytes");
        QTest::addColumn<QStringList>("left");
        // Files a..e; "left" names the files still there afterwards.
        QTest::newRow("stale files of other runs go, fresh ones stay")
            << QList<int>{ 48, 30, 2, 1, 0 } << QList<int>{ 1, 1, 1, 1, 1 }
            << QList<bool>{ false, false, false, false, false } << qint64(1024)
            << QStringList{ "c", "d", "e" };
        // "a" is past 24 hours but kept; "b", at 30 hours, is not kept and goes.
        QTest::newRow("this run's files stay however old")
            << QList<int>{ 48, 30, 2, 1, 0 } << QList<int>{ 1, 1, 1, 1, 1 }
            << QList<bool>{ true, false, false, false, false } << qint64(1024)
            << QStringList{ "a", "c", "d", "e" };
        // All are younger than 24 hours, but 5 x 40 = 200 kB exceeds 100. Without "a" it is 160,
        // without "b" 120, without "c" 80, which fits.
        QTest::newRow("over the size, the oldest go first")
            << QList<int>{ 5, 4, 3, 2, 1 } << QList<int>{ 40, 40, 40, 40, 40 }
            << QList<bool>{ false, false, false, false, false } << qint64(100)
            << QStringList{ "d", "e" };
        // Only b, c and d count: 120 kB against 100. Removing "b", the oldest of them, leaves 80,
        // while the 400 kB of "a" play no part.
        QTest::newRow("this run's files neither go nor count toward the size")
            << QList<int>{ 5, 4, 3, 2, 1 } << QList<int>{ 400, 40, 40, 40, 40 }
            << QList<bool>{ true, false, false, false, true } << qint64(100)
            << QStringList{ "a", "c", "d", "e" };
        QTest::newRow("nothing to do")
            << QList<int>{ 3, 2, 1, 0, 0 } << QList<int>{ 1, 1, 1, 1, 1 }
            << QList<bool>{ false, false, false, false, false } << qint64(1024)
            << QStringList{ "a", "b", "c", "d", "e" };
    }

    void prune()
    {
        QFETCH(QList<int>, ages);
        QFETCH(QList<int>, sizes);
        QFETCH(QList<bool>, keeps);
        QFETCH(qint64, maxKilobytes);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // One reading of the clock serves both the file times and the cutoff below, so a slow run
        // cannot shift a file across the limit.
        const QDateTime now = QDateTime::currentDateTime();
        QSet<QString> keep;
        const char *names[] = { "a", "b", "c", "d", "e" };
        for (int i = 0; i < 5; ++i) {
            const QString path = make(dir, { names[i], ages[i], sizes[i], keeps[i] }, now);
            QVERIFY(!path.isEmpty());
            if (keeps[i])
                keep.insert(path);
        }
        QDir(dir.path()).mkdir(QStringLiteral("folder")); // not a download: never touched
        const int removed = DownloadCache::prune(dir.path(), now.addSecs(-24 * 3600), maxKilobytes * 1024, keep);
        // Only files are listed, so the folder made above does not show up here and is checked on
        // its own below.
        QStringList found = QDir(dir.path()).entryList(QDir::Files);
        found.sort();
        QCOMPARE(found, left);
        // The returned count must agree with the disk: with c, d and e left, it is 2.
        QCOMPARE(removed, 5 - left.size());
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    }

    void missingFolder()
    {
        // The strictest limits, a cutoff of now and a size of 0, still remove nothing when there
        // is no folder.
        QCOMPARE(DownloadCache::prune(QStringLiteral("/nonexistent/downloads"), QDateTime::currentDateTime(), 0, {}), 0);
    }
};

QTEST_GUILESS_MAIN(TestDownloadCache)
#include "tst_downloadcache.moc"
