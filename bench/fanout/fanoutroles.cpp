/*
 * Plays one broadcaster or one viewer in a child process, steered by lines on standard input and
 * answering on standard output. readLines() hands each command to the role's handler on the event
 * loop, and the connections' descriptions and candidates go back through sendLine(). The
 * broadcaster keeps one connection per viewer number and adds the same camera stream to each, so
 * joins have to wait until that stream exists. The viewer has a single connection and a surface
 * that counts what it is shown. "Q" or the end of the input stops the event loop, after which the
 * role closes its connections.
 */
#include "fanoutroles.h"
#include "picturesurface.h"
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"

#include <QAbstractVideoSurface>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

void sendLine(const QByteArray &line)
{
    // One write per line: the bare broadcaster writes from GStreamer threads too.
    const QByteArray whole = line + '\n';
    fwrite(whole.constData(), 1, whole.size(), stdout);
    // Standard output is a pipe here and therefore fully buffered; without the flush the driver
    // would wait for a line that still sits in this process.
    fflush(stdout);
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time together; 2.3 s of user and 0.5 s of system time give 2.8.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The kernel gives the figure in kB: "VmRSS:   51200 kB" becomes 51200 / 1024 = 50 MB. -1
    // means the file or the line wasn't there.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Lines from the driver, handed over one by one on the event loop.
void readLines(QObject *owner, std::function<void(const QByteArray &)> handle)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [notifier, buffer, handle] {
        char chunk[65536];
        // Reads the descriptor directly, because the notifier watches the descriptor: input held
        // in a stdio buffer would not wake it again. What doesn't fit into the chunk triggers the
        // next activation.
        const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            // At the end of input the descriptor stays readable, so the notifier would keep firing
            // if left enabled.
            notifier->setEnabled(false);
            QCoreApplication::exit(0);
            return;
        }
        buffer->append(chunk, int(got));
        int end;
        while ((end = buffer->indexOf('\n')) >= 0) {
            const QByteArray line = buffer->left(end);
            buffer->remove(0, end + 1);
            handle(line);
        }
    });
}

void measure(int seconds)
{
    // Returns at once and lets the event loop go on serving the broadcast during the window. The
    // result is a share of one core: 1.5 CPU seconds in 5 s are 30, and several busy threads can
    // exceed 100. `seconds` divides, so it must be above 0.
    const double start = processCpuSeconds();
    QTimer::singleShot(seconds * 1000, [start, seconds] {
        const double cpu = (processCpuSeconds() - start) / seconds * 100.0;
        sendLine("R " + QJsonDocument(QJsonObject { { "cpu", cpu }, { "rssMb", residentMb() } })
                            .toJson(QJsonDocument::Compact));
    });
}

int runOurBroadcaster()
{
    // The bench account's settings: 320x240 at 30 fps, 2000 kbit/s.
    std::map<int, std::unique_ptr<RTCPeerConnection>> connections;
    RTCMediaStream *camera = nullptr;
    const auto connectionFor = [&](int i) -> RTCPeerConnection * {
        // Creates the connection on first use. The reference into the map makes reset() store it
        // there, and the signals are connected before the caller can start anything that emits
        // them.
        auto &slot = connections[i];
        if (!slot) {
            slot.reset(new RTCPeerConnection(QStringLiteral("[]")));
            QObject::connect(slot.get(), &RTCPeerConnection::localDescription, [i](const QString &json) {
                sendLine("S " + QByteArray::number(i) + ' ' + json.toUtf8());
            });
            QObject::connect(slot.get(), &RTCPeerConnection::iceCandidate, [i](const QString &json) {
                sendLine("S " + QByteArray::number(i) + ' ' + json.toUtf8());
            });
            QObject::connect(slot.get(), &RTCPeerConnection::error, [](const QString &e) { qWarning("broadcaster: %s", qPrintable(e)); });
        }
        return slot.get();
    };
    RTCPeerConnection *first = connectionFor(0);
    // Connected before getUserMedia() so the stream can't be missed; only the first stream is kept
    // as the camera. The capture runs on viewer 0's connection, which that viewer's join then
    // reuses.
    QObject::connect(first, &RTCPeerConnection::addStream, [&camera](RTCMediaStream *s) { if (!camera) camera = s; });
    first->getUserMedia(QStringLiteral("{\"audio\":true,\"video\":{\"deviceId\":\"test\",\"mandatory\":"
                                       "{\"maxWidth\":320,\"maxHeight\":240,\"maxFrameRate\":30},\"optional\":[{\"bandwidth\":2000}]}}"));
    QList<int> waiting; // joins that came before the capture was ready
    const auto join = [&](int i) {
        RTCPeerConnection *connection = connectionFor(i);
        // The stream goes in before the offer is created, so that the offer describes it.
        connection->addMediaStream(camera);
        connection->createOffer();
    };
    // Qt calls slots in the order they were connected, so the one above has already set `camera`
    // when the held joins run here.
    QObject::connect(first, &RTCPeerConnection::addStream, [&] {
        for (int i : qAsConst(waiting))
            join(i);
        waiting.clear();
    });
    QObject app;
    readLines(&app, [&](const QByteArray &line) {
        const QList<QByteArray> parts = line.split(' ');
        if (line.startsWith("J ")) {
            const int i = parts.value(1).toInt();
            if (camera)
                join(i);
            else
                waiting << i;
        } else if (line.startsWith("S ")) {
            const int i = parts.value(1).toInt();
            const QByteArray json = line.mid(line.indexOf(' ', 2) + 1);
            RTCPeerConnection *connection = connectionFor(i);
            // Descriptions carry a "type" and candidates don't, which is how the two are told
            // apart on the same "S" line.
            if (QJsonDocument::fromJson(json).object().contains(QLatin1String("type")))
                connection->setRemoteDescription(QString::fromUtf8(json));
            else
                connection->addIceCandidate(QString::fromUtf8(json));
        } else if (line.startsWith("M ")) {
            measure(parts.value(1).toInt());
        } else if (line == "Q") {
            QCoreApplication::exit(0);
        }
    });
    const int code = QCoreApplication::exec();
    for (auto &entry : connections)
        entry.second->close();
    return code;
}

int runViewer()
{
    RTCPeerConnection connection(QStringLiteral("[]"));
    PictureSurface surface;
    surface.firstFrame = [] { sendLine("F"); };
    QObject::connect(&connection, &RTCPeerConnection::localDescription, [](const QString &json) { sendLine("S " + json.toUtf8()); });
    QObject::connect(&connection, &RTCPeerConnection::iceCandidate, [](const QString &json) { sendLine("S " + json.toUtf8()); });
    QObject::connect(&connection, &RTCPeerConnection::addStream, [&surface](RTCMediaStream *stream) {
        // The variant is made for the base class pointer, since QVariant keeps the exact type it
        // is given.
        if (stream->getVideoTracks())
            stream->setProperty("videoSurface", QVariant::fromValue<QAbstractVideoSurface *>(&surface));
    });
    QObject app;
    readLines(&app, [&](const QByteArray &line) {
        if (line.startsWith("S ")) {
            const QByteArray json = line.mid(2);
            if (QJsonDocument::fromJson(json).object().contains(QLatin1String("type"))) {
                connection.setRemoteDescription(QString::fromUtf8(json));
                // An answer responds to an offer, so the remote description has to be set first.
                connection.createAnswer();
            } else {
                connection.addIceCandidate(QString::fromUtf8(json));
            }
        } else if (line == "Q") {
            // Sent before the exit, because the driver waits for this report; of the two figures
            // it reads only `pictures`.
            sendLine("R " + QJsonDocument(QJsonObject { { "frames", surface.frames }, { "pictures", surface.pictures.size() } })
                                .toJson(QJsonDocument::Compact));
            QCoreApplication::exit(0);
        }
    });
    const int code = QCoreApplication::exec();
    // Locals are destroyed in reverse order, the surface before the connection, so the connection
    // is closed here while the surface still exists.
    connection.close();
    return code;
}
