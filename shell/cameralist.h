#pragma once

#include <QString>
#include <QVector>

// The cameras as the interface wants them: a JSON array of {deviceId, id, label}.
class CameraList
{
public:
    struct Camera
    {
        QString deviceName;
        QString description;
    };

    static QVector<Camera> available();
    static QString toJson(const QVector<Camera> &cameras);
};
