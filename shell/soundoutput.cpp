/*
 * Decides whether sound can be played and, if not, points the players to a silent sink. find()
 * only looks: it tries the sound server first and then playback devices. prepare() acts on the
 * answer by setting an environment variable, so it has to run before the first player reads that
 * variable.
 */
#include "soundoutput.h"

#include <QDebug>
#include <QDir>
#include <QLocalSocket>

namespace {
const char sinkVariable[] = "QT_GSTREAMER_PLAYBIN_AUDIOSINK";
// A local socket accepts or refuses at once; the wait only bounds a server that hangs.
const int connectWaitMs = 200;

QString serverSocket(const QProcessEnvironment &environment)
{
    // This folder holds the socket directly, while under XDG_RUNTIME_DIR it lies in a pulse
    // subfolder.
    const QString runtime = environment.value(QStringLiteral("PULSE_RUNTIME_PATH"));
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/native");
    const QString xdg = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return xdg.isEmpty() ? QString() : xdg + QStringLiteral("/pulse/native");
}

bool answers(const QString &socketPath)
{
    if (socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    const bool connected = socket.waitForConnected(connectWaitMs);
    socket.abort();
    return connected;
}
} // namespace

SoundOutput::Kind SoundOutput::find(const QProcessEnvironment &environment, const QString &deviceFolder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(environment)
    Q_UNUSED(deviceFolder)
    return Server;
#else
    const QString named = environment.value(QStringLiteral("PULSE_SERVER")).trimmed();
    if (!named.isEmpty()) {
        // Only a single local socket is checked; a list or a network server is the user's.
        if (!named.startsWith(QLatin1String("unix:")) || named.contains(QLatin1Char(' ')))
            return Server;
        // "unix:/tmp/native" is tried as "/tmp/native". If the named server does not answer, the
        // default socket is not tried; the search goes on with the cards.
        if (answers(named.mid(5)))
            return Server;
    } else if (answers(serverSocket(environment))) {
        return Server;
    }
    // pcmC0D0p is a playback device and pcmC0D0c a capture device, so the final p matters. Device
    // nodes are not regular files and are listed only with QDir::System.
    const QStringList playback = QDir(deviceFolder).entryList({ QStringLiteral("pcmC*p") }, QDir::System | QDir::Files);
    return playback.isEmpty() ? None : Card;
#endif
}

SoundOutput::Kind SoundOutput::prepare()
{
    const Kind kind = find(QProcessEnvironment::systemEnvironment());
    if (kind != None)
        return kind;
    // A sink that is already set stays, even though no output was found; the result is still None.
    if (qEnvironmentVariableIsSet(sinkVariable)) {
        qInfo().noquote() << "Sound: no sound server or sound card found; the players use"
                          << sinkVariable << "as set";
        return kind;
    }
    qputenv(sinkVariable, silentSink());
    qInfo() << "Sound: no sound output (no sound server, no sound card): videos play without sound";
    return kind;
}
