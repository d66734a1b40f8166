import QtQuick 2.15
import RTCPeerConnection 1.0

// The native connection behind one script RTCPeerConnection (`model`). `iceServers` (the
// model's ICE server list as JSON text) is given at creation.
RTCPeerConnection {
    id: _rtcpeerconnection_
    property var model: null

    onIceCandidate: function (event) {
        if (model)
            model.onIceCandidate(JSON.parse(event));
    }
    onLocalDescription: function (event) {
        if (model)
            model.onLocalDescription(JSON.parse(event));
    }
    onAddStream: function (stream) {
        if (!model)
            return;
        if (stream.hasMediaSource()) {
            console.log("RTCPeerConnection.onAddStream: A", model.cid, stream.id);
            model.usermedia.success(stream);
        } else {
            console.log("RTCPeerConnection.onAddStream: B", model.cid, stream.id);
            model.onaddstream(stream);
        }
    }
    onRemoveStream: function (stream) {
        if (!model)
            return;
        console.log("RTCPeerConnection.onRemoveStream:", model.cid, stream.id);
        if (typeof model.onremovestream === "function")
            model.onremovestream(stream);
    }
    onError: function (failure) {
        if (model)
            model.fail(JSON.parse(failure));
    }
}
