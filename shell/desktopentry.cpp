#include "desktopentry.h"

QString DesktopEntry::quotedExecArgument(const QString &programPath)
{
    // Inside a quoted Exec argument ", `, $ and \ take a backslash; the value as a whole
    // then escapes backslashes again, and a literal % is written %%.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
            quoted += QStringLiteral("\\\\") + c;
        else if (c == QLatin1Char('\\'))
            quoted += QStringLiteral("\\\\\\\\");
        else if (c == QLatin1Char('%'))
            quoted += QStringLiteral("%%");
        else if (c == QLatin1Char('\n'))
            quoted += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            quoted += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            quoted += QStringLiteral("\\t");
        else
            quoted += c;
    }
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DesktopEntry::text(const QString &programPath)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Mirava\n"
                          "Comment=Live video streaming\n"
                          "Exec=%1 %u\n"
                          "Terminal=false\n"
                          "Categories=AudioVideo;Network;\n"
                          "MimeType=x-scheme-handler/mirava;\n")
        .arg(quotedExecArgument(programPath));
}
