#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The ICE configuration a connection is created with: the browser's JSON text, either the
// list of servers or an object with `iceServers` and `iceTransportPolicy` ("all" or
// "relay"). Entries that do not parse are left out; nothing here touches the network.
struct GstIceConfig
{
    QStringList stunServers;     // "host:port", in the list's order (webrtcbin takes one)
    QList<QByteArray> turnUris;  // "turn://user:password@host:port[?transport=tcp]", every one
    bool relayOnly = false;      // only relayed candidates are gathered and paired

    static GstIceConfig fromJson(const QString &json);
};
