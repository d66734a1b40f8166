#include "cameralist.h"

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
    return cameras;
}
#endif

QString CameraList::toJson(const QVector<Camera> &cameras)
{
    QJsonArray array;
    for (const Camera &camera : cameras) {
        QJsonObject object;
        object.insert(QStringLiteral("id"), QString::fromLatin1(camera.deviceName.toLatin1().toHex()));
        object.insert(QStringLiteral("label"), camera.description);
        object.insert(QStringLiteral("deviceId"), camera.deviceName);
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}
