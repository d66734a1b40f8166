#pragma once

#include "rtcexport.h"

#include <QObject>

class RTCPeerConnectionWrapperInterface;

// The root object of a peer-connection backend. The only operation the plugin calls
// creates one connection object per core peer connection.
class MIRAVA_RTC_EXPORT RTCPeerConnectionPluginInterface : public QObject
{
    Q_OBJECT
public:
    explicit RTCPeerConnectionPluginInterface(QObject *parent = nullptr);
    ~RTCPeerConnectionPluginInterface() override;

    virtual RTCPeerConnectionWrapperInterface *createPeerConnection() = 0;
};

#define RTCPeerConnectionPluginInterface_iid "com.mirava.RTCPeerConnectionPluginInterface/1.0"
Q_DECLARE_INTERFACE(RTCPeerConnectionPluginInterface, RTCPeerConnectionPluginInterface_iid)
