/*
 * Sets one default application in the text line by line: an existing assignment in the section is
 * replaced, otherwise one is added to the section, and a missing section is appended at the end.
 * The result ends with a newline in each case.
 */
#include "mimeappslist.h"

#include <QStringList>

namespace {
const QString section = QStringLiteral("[Default Applications]");

bool isSectionHeader(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}
}

QString MimeAppsList::withDefault(const QString &text, const QString &mimeType, const QString &entry)
{
    // A final newline yields an empty last element. Dropping it keeps the text from growing by a
    // blank line with each edit; empty text becomes an empty list.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QString assignment = mimeType + QLatin1Char('=') + entry;

    int header = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed() == section) {
            header = i;
            break;
        }
    }
    if (header < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(section);
        lines.append(assignment);
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

    // Blank lines before the next section stay below the new entry: with the header at 0, an entry
    // at 1, a blank at 2 and the next header at 3, the assignment is inserted at 2.
    int lastInSection = header;
    for (int i = header + 1; i < lines.size() && !isSectionHeader(lines.at(i)); ++i) {
        const QString line = lines.at(i);
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == mimeType) {
            lines[i] = assignment;
            return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
        }
        if (!line.trimmed().isEmpty())
            lastInSection = i;
    }
    lines.insert(lastInSection + 1, assignment);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
