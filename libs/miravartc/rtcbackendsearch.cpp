/*
 * Looks for the peer-connection backend among plugin files and remembers the outcome. Each find()
 * builds the list of folders afresh, but scans them only the first time or when the list has
 * changed. Otherwise it answers from static variables, which no lock guards.
 */
#include "rtcbackendsearch.h"
#include "rtcpeerconnectionplugininterface.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QPointer>

namespace RTCBackendSearch {

QStringList directories()
{
    QStringList dirs;
    const auto add = [&dirs](const QString &base) {
        if (base.isEmpty())
            return;
        // Cleaning makes equal folders compare equal: "/opt/plugins" and "/opt/plugins/" both
        // become "/opt/plugins/mediaservice", kept once at its first place in the order.
        const QString dir = QDir::cleanPath(QDir(base).absoluteFilePath(QStringLiteral("mediaservice")));
        if (!dirs.contains(dir))
            dirs.append(dir);
    };
    add(QLibraryInfo::location(QLibraryInfo::PluginsPath));
    for (const QString &path : QCoreApplication::libraryPaths())
        add(path);
    return dirs;
}

static RTCPeerConnectionPluginInterface *scan(const QStringList &dirs)
{
    for (const QString &path : dirs) {
        QDir dir(path);
        if (!dir.exists())
            continue;
        const QStringList files = dir.entryList(QDir::Files, QDir::Unsorted);
        for (const QString &file : files) {
            QPluginLoader loader(dir.absoluteFilePath(file));
            // The metadata is read from the file without loading it: Qt's own media
            // plugins and stray files are never instantiated.
            if (loader.metaData().value(QLatin1String("IID")).toString()
                    != QLatin1String(RTCPeerConnectionPluginInterface_iid))
                continue;
            // A library that fails to load gives a null instance, and the search moves on. The
            // loader's destructor does not unload the library, so the returned object outlives it.
            if (auto *plugin = qobject_cast<RTCPeerConnectionPluginInterface *>(loader.instance()))
                return plugin;
        }
    }
    return nullptr;
}

RTCPeerConnectionPluginInterface *find()
{
    static QStringList searched;
    static QPointer<QObject> found;
    static bool done = false;
    const QStringList dirs = directories();
    // A failed search is remembered as well: a backend copied later into a folder already searched
    // is not noticed until the list changes.
    if (!done || dirs != searched) {
        searched = dirs;
        found = scan(dirs);
        done = true;
    }
    return qobject_cast<RTCPeerConnectionPluginInterface *>(found.data());
}

} // namespace RTCBackendSearch
