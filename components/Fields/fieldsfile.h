#pragma once

#include <QObject>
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

    static QString downloadFolder();
};
