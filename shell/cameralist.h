#pragma once

#include <QString>
#include <QVector>

// The cameras as the interface wants them: a JSON array of {deviceId, id, label}.
// Every entry gets its own id, the same on every start with the same devices: the hex of
// the device name's UTF-8 bytes, with "-2", "-3", ... for a name seen before (the script
// layer keeps one record per id, so equal ids would hide a camera).
// With the backend's test sources switched on (MIRAVA_CAPTURE_SOURCE=test) the list also
// offers one test camera, so machines without a camera can broadcast in tests and demos.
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
    static Camera testCamera();
};
