#include "desktopentry.h"

namespace {
// Characters that oblige an Exec argument to be quoted.
const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
}

QString DesktopEntry::execArgument(const QString &programPath)
{
    // Quoted only where the rules oblige: xdg-open (xdg-utils 1.1) takes the first word
    // of Exec as it stands, quotes included, and fails on a quoted program.
    bool needsQuotes = false;
    for (const QChar c : programPath)
        needsQuotes = needsQuotes || reserved.contains(c);

    // Inside quotes ", `, $ and \ take a backslash; the value as a whole then escapes
    // backslashes again, and a literal % is written %% everywhere.
    QString argument;
    for (const QChar c : programPath) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')))
            argument += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            argument += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            argument += QStringLiteral("%%");
        else if (c == QLatin1Char('\n'))
            argument += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            argument += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            argument += QStringLiteral("\\t");
        else
            argument += c;
    }
    return needsQuotes ? QLatin1Char('"') + argument + QLatin1Char('"') : argument;
}

QString DesktopEntry::text(const QString &programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Mirava\n"
                          "Comment=Live video streaming\n"
                          "Exec=%1 %u\n"
                          "Icon=mirava\n"
                          "Terminal=false\n"
                          "Categories=AudioVideo;Video;\n"
                          "MimeType=x-scheme-handler/mirava;\n")
        .arg(execArgument(programPath));
}
