#pragma once

#include <QObject>
#include <QUrl>
#include <QVariantMap>

// Describes local files and stores downloads for the script host's file helper.
class FieldsFile : public QObject
{
    Q_OBJECT
public:
    explicit FieldsFile(QObject *parent = nullptr);

    // Returns path (local path), name, type (MIME type), size and exists.
    Q_INVOKABLE QVariantMap read(const QString &url) const;
    // Stores bytes at the local file that url names; any other url (empty, remote)
    // lets us pick a fresh file under the cache folder. Returns what read() returns.
    Q_INVOKABLE QVariantMap write(const QVariant &bytes, const QString &url) const;

    // The folder a file dialog opens in: the user's pictures folder where it exists, else
    // the home folder. A dialog given a folder that does not exist names it in its path
    // field but lists the program's working folder.
    Q_INVOKABLE QUrl pictureFolder() const;

    static QString downloadFolder();
};
