/*
 * Supplies the constructor and destructor that backend root objects build on.
 */
#include "rtcpeerconnectionplugininterface.h"

RTCPeerConnectionPluginInterface::RTCPeerConnectionPluginInterface(QObject *parent)
    : QObject(parent)
{
}

RTCPeerConnectionPluginInterface::~RTCPeerConnectionPluginInterface() = default;
