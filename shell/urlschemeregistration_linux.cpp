/*
 * Writes a desktop entry for the given program into the user's applications folder, then names
 * that entry as the scheme's default in mimeapps.list. Both files go through one helper that
 * leaves identical content alone. The order matters: if the entry cannot be written, the list is
 * not touched, while a failure at the list only warns and the database refresh is still
 * considered.
 */
#include "urlschemeregistration.h"

#include "desktopentry.h"
#include "mimeappslist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

namespace {
const QString entryName = QStringLiteral("mirava.desktop");
const QString schemeType = QStringLiteral("x-scheme-handler/mirava");

// Writes only when the text differs, so that an unchanged entry costs one read.
bool writeIfChanged(const QString &path, const QByteArray &text, bool *changed)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == text) {
        *changed = false;
        return true;
    }
    current.close();
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed write
    // leaves the previous content in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return false;
    *changed = true;
    return true;
}
}

// Defined here, where QSettings is a complete type: the header only forward-declares it, and the
// unique_ptr member needs the full type to delete it.
UrlSchemeRegistration::UrlSchemeRegistration() = default;
UrlSchemeRegistration::~UrlSchemeRegistration() = default;

void UrlSchemeRegistration::registerProgram(const QString &programPath)
{
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (applications.isEmpty() || !QDir().mkpath(applications) || config.isEmpty() || !QDir().mkpath(config)) {
        qWarning("URL scheme not registered: no folder for desktop entries");
        return;
    }

    bool entryChanged = false;
    if (!writeIfChanged(applications + QLatin1Char('/') + entryName,
                        DesktopEntry::text(programPath).toUtf8(), &entryChanged)) {
        qWarning("URL scheme not registered: the desktop entry cannot be written");
        return;
    }

    const QString mimeApps = config + QStringLiteral("/mimeapps.list");
    QFile list(mimeApps);
    QByteArray before;
    if (list.open(QIODevice::ReadOnly))
        before = list.readAll();
    list.close();
    const QByteArray after = MimeAppsList::withDefault(QString::fromUtf8(before), schemeType, entryName).toUtf8();
    bool listChanged = false;
    if (!writeIfChanged(mimeApps, after, &listChanged))
        qWarning("URL scheme not made the default: the list of default applications cannot be written");

    // The desktop database caches MIME types per folder; refresh it in the background.
    if (!entryChanged && QFileInfo::exists(applications + QStringLiteral("/mimeinfo.cache")))
        return;
    // Reached when the entry was rewritten or the folder has no cache yet. The tool is optional:
    // without it the step is skipped silently.
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!updater.isEmpty())
        QProcess::startDetached(updater, {QStringLiteral("-q"), applications});
}
