/*
 * Builds the camera list on Windows and, on every platform, turns a list into JSON whose ids
 * depend only on the device names and their order.
 */
#include "cameralist.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#ifdef Q_OS_WIN
#include <QCameraInfo>

QVector<CameraList::Camera> CameraList::available()
{
    QVector<Camera> cameras;
    const QList<QCameraInfo> infos = QCameraInfo::availableCameras();
    for (const QCameraInfo &info : infos)
        cameras.append({info.deviceName(), info.description()});
    if (qEnvironmentVariable("MIRAVA_CAPTURE_SOURCE") == QLatin1String("test"))
        cameras.append(testCamera());
    return cameras;
}
#endif

CameraList::Camera CameraList::testCamera()
{
    // The backend captures its test pattern for the device id "test".
    return {QStringLiteral("test"), QStringLiteral("Test camera")};
}

QString CameraList::toJson(const QVector<Camera> &cameras)
{
    QJsonArray array;
    QHash<QString, int> seen;
    for (const Camera &camera : cameras) {
        // For example, "/dev/video0" gives 2f6465762f766964656f30.
        QString id = QString::fromLatin1(camera.deviceName.toUtf8().toHex());
        // A new name starts at 0 and counts as 1, so the first entry has no suffix. Hex contains
        // no "-", so a suffixed id cannot equal another name's plain id.
        const int count = ++seen[id];
        if (count > 1)
            id += QLatin1Char('-') + QString::number(count);
        QJsonObject object;
        object.insert(QStringLiteral("id"), id);
        object.insert(QStringLiteral("label"), camera.description);
        object.insert(QStringLiteral("deviceId"), camera.deviceName);
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}
