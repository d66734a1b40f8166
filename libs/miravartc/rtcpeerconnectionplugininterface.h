#pragma once

#include "rtcexport.h"

#include <QObject>
#include <QString>

class RTCPeerConnectionWrapperInterface;

// The root object of a peer-connection backend. A core connection asks it for one
// connection object, and hands that object back when it is done with it.
class MIRAVA_RTC_EXPORT RTCPeerConnectionPluginInterface : public QObject
{
    Q_OBJECT
public:
    explicit RTCPeerConnectionPluginInterface(QObject *parent = nullptr);
    ~RTCPeerConnectionPluginInterface() override;

    // `iceServers`: the browser's list of ICE servers as JSON text ("[]" for none).
    virtual RTCPeerConnectionWrapperInterface *createPeerConnection(const QString &iceServers) = 0;
    // The caller will not use the connection again; the backend frees it when it suits it.
    virtual void releasePeerConnection(RTCPeerConnectionWrapperInterface *connection) = 0;
};

#define RTCPeerConnectionPluginInterface_iid "com.mirava.RTCPeerConnectionPluginInterface/1.0"
Q_DECLARE_INTERFACE(RTCPeerConnectionPluginInterface, RTCPeerConnectionPluginInterface_iid)
