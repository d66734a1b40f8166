#pragma once

#include <QStringList>

class RTCPeerConnectionPluginInterface;

// Finds the peer-connection backend: the first library in a "mediaservice" folder whose
// plugin metadata names the backend interface id. Only that library is loaded; the answer
// is kept for as long as the list of folders stays the same.
namespace RTCBackendSearch {
// The folders searched, in order: Qt's plugins directory, then every library path.
QStringList directories();
// The backend's root object, or null when no folder holds one. GUI thread.
RTCPeerConnectionPluginInterface *find();
}
