import QtQuick 2.15
import Router 1.0
import RTCPeerConnection 1.0

// One client of the two-process test: signs in, joins the other user's namespace and
// either sends its capture (broadcaster) or answers and waits for pictures (viewer).
// The descriptions and candidates travel as the wrapper's JSON through the server.
Item {
    id: peer
    property string role: ""
    property string serverUrl: ""
    property string username: ""
    property string otherId: ""
    property string sid: ""
    property var remote: null
    signal finished(int code, string why)

    function nsp() { return "/" + otherId; }
    function send(event, payload) { socket.emit(nsp(), event, JSON.stringify(payload)); }

    SocketIO {
        id: socket
        onSocketConnect: {
            if (nsp !== peer.nsp())
                return;
            peer.send("setAuthSocket", { "connect.sid": peer.sid });
            if (peer.role === "broadcaster")
                connection.getUserMedia(JSON.stringify({ audio: true, video: { mediaSource: "camera", deviceId: "test",
                    mandatory: { minWidth: 160, minHeight: 120, maxWidth: 320, maxHeight: 240, minFrameRate: 1, maxFrameRate: 15 },
                    optional: [{ bandwidth: 300 }] } }));
        }
        onSocketMessage: {
            var payload = JSON.parse(message);
            if (name === "getOfferESR") {
                connection.setRemoteDescription(JSON.stringify(payload.data));
                connection.createAnswer();
            } else if (name === "getAnswerRSE") {
                connection.setRemoteDescription(JSON.stringify(payload.data));
            } else if (name === "getCandidateESR" || name === "getCandidateRSE") {
                connection.addIceCandidate(JSON.stringify(payload));
            }
        }
    }

    RTCPeerConnection {
        id: connection
        onIceCandidate: peer.send(peer.role === "broadcaster" ? "setCandidateESR" : "setCandidateRSE", JSON.parse(event))
        onLocalDescription: peer.send(peer.role === "broadcaster" ? "setOfferESR" : "setAnswerRSE", { data: JSON.parse(event) })
        onAddStream: {
            if (stream.hasMediaSource()) {
                addMediaStream(stream);
                createOffer();
            } else {
                peer.remote = stream;
            }
        }
    }

    Timer {
        interval: 50
        repeat: true
        running: peer.role === "viewer"
        onTriggered: {
            if (peer.remote && peer.remote.frameCount > 3)
                peer.finished(0, "frames from the other process");
        }
    }

    function start() {
        var request = new XMLHttpRequest();
        request.open("POST", serverUrl + "/auth");
        request.setRequestHeader("Content-Type", "application/json");
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE)
                return;
            if (request.status !== 200) {
                peer.finished(2, "sign-in failed: " + request.status);
                return;
            }
            peer.sid = JSON.parse(request.responseText)["connect.sid"];
            var events = ["getOfferESR", "getAnswerRSE", "getCandidateESR", "getCandidateRSE"];
            for (var i = 0; i < events.length; ++i)
                socket.on(peer.nsp(), events[i]);
            socket.connect(serverUrl);
        };
        request.send(JSON.stringify({ username: username, password: username }));
    }
}
