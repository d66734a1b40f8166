#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether anything can play sound, looked at once before the first media player starts.
//
// Without a sound server and without a sound card, every video the media framework plays
// probes each sound sink in turn and logs each failure ("Failed to connect: Connection
// refused" once per video), although the picture plays. Then the players get a sink that
// drops the sound (the media framework's QT_GSTREAMER_PLAYBIN_AUDIOSINK, unless the user
// chose one), and the log says once that there is no sound output.
//
// A sound server is the PulseAudio protocol's socket (PipeWire serves it too): the one
// PULSE_SERVER names (any server other than a local socket is trusted as given), else
// <PULSE_RUNTIME_PATH or XDG_RUNTIME_DIR/pulse>/native, answering a connection. A sound
// card is a playback device under /dev/snd, which the framework's own probe finds.
// Windows has its own sound system: it always counts as an output there.
class SoundOutput
{
public:
    enum Kind { Server, Card, None };

    static Kind find(const QProcessEnvironment &environment, const QString &deviceFolder = QStringLiteral("/dev/snd"));

    // Looks at this process's environment and, without an output, sets the players' sink
    // and logs it. Returns what it found.
    static Kind prepare();

    // The sink the players get without an output.
    static const char *silentSink() { return "fakesink"; }
};
