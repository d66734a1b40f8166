#pragma once

#include <QString>

// Edits the freedesktop.org mimeapps.list text, leaving every other line as it was.
class MimeAppsList
{
public:
    // The text with `entry` as the default application of `mimeType`.
    static QString withDefault(const QString &text, const QString &mimeType, const QString &entry);
};
