#pragma once

#include <QString>

// What getUserMedia asks for, read from the browser-style constraints JSON and bounded
// to sane values.
struct GstCaptureSettings
{
    bool audio = false;
    bool video = false;
    QString mediaSource = QStringLiteral("camera"); // "camera" or "screen"
    QString deviceId;
    int width = 320;
    int height = 240;
    int frameRate = 15;
    int bitrateKbps = 300;

    static GstCaptureSettings fromJson(const QString &constraints, bool *ok);
};
