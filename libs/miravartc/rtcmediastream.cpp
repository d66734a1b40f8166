/*
 * Hands the parent and the media service on to QMediaObject.
 */
#include "rtcmediastream.h"

RTCMediaStream::RTCMediaStream(QObject *parent, QMediaService *service)
    : QMediaObject(parent, service)
{
}

RTCMediaStream::~RTCMediaStream() = default;
