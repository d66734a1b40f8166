/*
 * Walks the video nodes in /dev and keeps those that answer the capability query and can capture;
 * a node that cannot be opened or queried is skipped silently, so the list may be empty.
 */
#include "cameralist.h"

#include <QDir>

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The video capture devices, read from V4L2 directly: the same names and descriptions the
// media framework reports, without loading the framework at start for a list.
QVector<CameraList::Camera> CameraList::available()
{
    QVector<Camera> cameras;
    // Device nodes are not regular files, so the System filter is needed to list them.
    const QStringList nodes = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System, QDir::Name);
    for (const QString &node : nodes) {
        const QByteArray path = QByteArrayLiteral("/dev/") + node.toLatin1();
        const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability capability = {};
        const bool queried = ::ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
        ::close(fd);
        if (!queried)
            continue;
        // The capabilities field covers the whole physical device, device_caps just this node.
        // Without the distinction, a camera's metadata node would be listed as a second camera.
        const quint32 caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps
                                                                                : capability.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE))
            continue;
        cameras.append({QString::fromLatin1(path),
                        QString::fromUtf8(reinterpret_cast<const char *>(capability.card))});
    }
    if (qEnvironmentVariable("MIRAVA_CAPTURE_SOURCE") == QLatin1String("test"))
        cameras.append(testCamera());
    return cameras;
}
