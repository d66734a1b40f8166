#pragma once

#include <QString>

// The freedesktop.org entry that makes this program the handler of mirava:// addresses.
class DesktopEntry
{
public:
    static QString text(const QString &programPath);
    // The program path as one argument of an Exec line.
    static QString execArgument(const QString &programPath);
};
