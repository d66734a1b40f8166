#include "gstcapturesettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

static int number(const QJsonObject &object, const char *key, int fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble())
        return qRound(value.toDouble());
    if (value.isObject()) { // {min, max, ideal, exact}
        const QJsonObject range = value.toObject();
        for (const char *k : { "exact", "ideal", "max", "min" })
            if (range.value(QLatin1String(k)).isDouble())
                return qRound(range.value(QLatin1String(k)).toDouble());
    }
    return fallback;
}

// The largest value the constraints allow, kept at or above their minimum.
static int bounded(const QJsonObject &video, const QJsonObject &mandatory, const char *maxKey,
                   const char *minKey, const char *plainKey, int fallback, int lowest, int highest)
{
    int value = number(mandatory, maxKey, number(video, plainKey, fallback));
    const int minimum = number(mandatory, minKey, lowest);
    value = std::max(value, minimum);
    return std::clamp(value, lowest, highest);
}

GstCaptureSettings GstCaptureSettings::fromJson(const QString &constraints, bool *ok)
{
    GstCaptureSettings spec;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(constraints.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *ok = false;
        return spec;
    }
    const QJsonObject root = doc.object();
    const QJsonValue audio = root.value(QLatin1String("audio"));
    spec.audio = audio.isObject() || audio.toBool(false);
    const QJsonValue video = root.value(QLatin1String("video"));
    spec.video = video.isObject() || video.toBool(false);
    if (video.isObject()) {
        const QJsonObject v = video.toObject();
        const QJsonObject mandatory = v.value(QLatin1String("mandatory")).toObject();
        const QString source = v.value(QLatin1String("mediaSource")).toString();
        if (source == QLatin1String("screen"))
            spec.mediaSource = source;
        spec.deviceId = v.value(QLatin1String("deviceId")).toString();
        spec.width = bounded(v, mandatory, "maxWidth", "minWidth", "width", 320, 16, 3840);
        spec.height = bounded(v, mandatory, "maxHeight", "minHeight", "height", 240, 16, 2160);
        spec.frameRate = bounded(v, mandatory, "maxFrameRate", "minFrameRate", "frameRate", 15, 1, 60);
        // Even sizes keep the chroma planes whole.
        spec.width &= ~1;
        spec.height &= ~1;
        const QJsonArray optional = v.value(QLatin1String("optional")).toArray();
        for (const QJsonValue &entry : optional) {
            const QJsonValue bandwidth = entry.toObject().value(QLatin1String("bandwidth"));
            if (bandwidth.isDouble() && bandwidth.toDouble() > 0)
                spec.bitrateKbps = std::clamp(qRound(bandwidth.toDouble()), 20, 8000);
        }
    }
    *ok = spec.audio || spec.video;
    return spec;
}
