/*
 * Supplies the constructor and destructor that backend connection objects build on.
 */
#include "rtcpeerconnectionwrapperinterface.h"

RTCPeerConnectionWrapperInterface::RTCPeerConnectionWrapperInterface(QObject *parent)
    : QObject(parent)
{
}

RTCPeerConnectionWrapperInterface::~RTCPeerConnectionWrapperInterface() = default;
