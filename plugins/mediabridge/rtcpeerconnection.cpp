/*
 * Finds a media backend plugin on disk and puts one of its connection objects behind a Qt object.
 * The constructor does the set-up: it searches the plugin directories, asks the backend found for
 * a connection, hands over the ICE servers and re-emits the connection's signals as its own. The
 * public operations then forward straight to that connection. Without a backend or a connection
 * the object still exists, and each operation does nothing.
 */
#include "rtcpeerconnection.h"
#include "rtcmediastream.h"
#include "rtcpeerconnectionplugininterface.h"
#include "rtcpeerconnectionwrapperinterface.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QVariant>

static void registerStreamTypes()
{
    // The flag makes later constructions return at once. The names are registered because a signal
    // carrying RTCMediaStream* can be queued between threads only if its type is known to the
    // meta-object system.
    static bool done = false;
    if (done)
        return;
    done = true;
    qRegisterMetaType<RTCMediaStream *>("RTCMediaStream*");
    qRegisterMetaType<QMediaObject *>("QMediaObject*");
}

RTCPeerConnection::RTCPeerConnection(QObject *parent)
    : QObject(parent)
{
    registerStreamTypes();
    m_pluginInterface = findBackend();
    if (!m_pluginInterface) {
        qDebug() << "Unsupported plugin given to load: RTCPeerConnectionPluginInterface";
        return;
    }
    m_connection = m_pluginInterface->createPeerConnection();
    if (!m_connection)
        return;
    // The ICE server list travels as a property of the owner (the script wrapper sets it),
    // since no operation of the connection takes it.
    if (parent) {
        // A parent without this property yields an invalid QVariant, and the connection is then
        // left untouched.
        const QVariant servers = parent->property("iceServers");
        if (servers.isValid())
            m_connection->setProperty("iceServers", servers);
    }
    // The wrapper interface declares no such signals, so the match is made on text at run time and
    // a changed signature fails only with a warning. An emission from another thread is queued to
    // this object's thread.
    connect(m_connection, SIGNAL(addStream(RTCMediaStream*)), this, SIGNAL(addStream(RTCMediaStream*)));
    connect(m_connection, SIGNAL(localDescription(QString)), this, SIGNAL(localDescription(QString)));
    connect(m_connection, SIGNAL(iceCandidate(QString)), this, SIGNAL(iceCandidate(QString)));
}

RTCPeerConnection::~RTCPeerConnection() = default;

RTCPeerConnectionWrapperInterface *RTCPeerConnection::connectionObject() const
{
    return m_connection.data();
}

QStringList RTCPeerConnection::backendDirectories()
{
    QStringList dirs;
    const auto add = [&dirs](const QString &base) {
        // QDir takes an empty path as the current directory, so an empty base would add the
        // working directory to the search.
        if (base.isEmpty())
            return;
        // Cleaning gives one spelling per directory, so the duplicate test works: bases
        // "/qt/plugins" and "/qt/plugins/" both become "/qt/plugins/mediaservice".
        const QString dir = QDir::cleanPath(QDir(base).absoluteFilePath(QStringLiteral("mediaservice")));
        if (!dirs.contains(dir))
            dirs.append(dir);
    };
    // Qt's own plugin directory comes first, and findBackend() stops at the first match, so a
    // backend there wins over one under the library paths.
    add(QLibraryInfo::location(QLibraryInfo::PluginsPath));
    for (const QString &path : QCoreApplication::libraryPaths())
        add(path);
    return dirs;
}

RTCPeerConnectionPluginInterface *RTCPeerConnection::findBackend()
{
    for (const QString &path : backendDirectories()) {
        QDir dir(path);
        if (!dir.exists())
            continue;
        const QStringList files = dir.entryList(QDir::Files, QDir::Unsorted);
        for (const QString &file : files) {
            // Destroying the loader does not unload the library, so the returned instance outlives
            // this loop. Loading the same file again yields the same root object, which the
            // connections therefore share.
            QPluginLoader loader(dir.absoluteFilePath(file));
            QObject *instance = loader.instance();
            if (!instance)
                continue;
            if (auto *plugin = qobject_cast<RTCPeerConnectionPluginInterface *>(instance))
                return plugin;
        }
    }
    return nullptr;
}

void RTCPeerConnection::close()
{
    if (m_connection)
        m_connection->close();
}

void RTCPeerConnection::createOffer()
{
    if (m_connection)
        m_connection->createOffer();
}

void RTCPeerConnection::createAnswer()
{
    if (m_connection)
        m_connection->createAnswer();
}

void RTCPeerConnection::getUserMedia(QString constraints)
{
    if (m_connection)
        m_connection->getUserMedia(constraints);
}

void RTCPeerConnection::addMediaStream(QMediaObject *stream)
{
    if (m_connection)
        m_connection->addMediaStream(stream);
}

void RTCPeerConnection::addIceCandidate(QString iceCandidate)
{
    if (m_connection)
        m_connection->addIceCandidate(iceCandidate);
}

void RTCPeerConnection::setRemoteDescription(QString remoteDescription)
{
    if (m_connection)
        m_connection->setRemoteDescription(remoteDescription);
}
