import QtQuick 2.15
import QtQuick.Window 2.15
import QtMultimedia 5.15
import RTCPeerConnection 1.0

// N loopback connections carry one test capture (the Room's own constraints: 320x240,
// 1-2 fps); each received stream is shown in a peer tile's stream view or in a bare
// VideoOutput (benchMode "tile" or "output").
Window {
    id: win
    width: 1000
    height: 700
    visible: true

    property var pairs: []
    property var views: []
    property int received: 0
    property double offerAt: -1
    property double firstFrameAt: -1
    property double baseKb: 0
    property var capture: null

    function constraints() {
        return JSON.stringify({ video: { mediaSource: "camera", deviceId: "test",
            mandatory: { minWidth: 160, minHeight: 120, maxWidth: 320, maxHeight: 240, minFrameRate: 1, maxFrameRate: 2 },
            optional: [{ bandwidth: 80 }] }, audio: true });
    }

    Component {
        id: pairComponent
        Item {
            id: pair
            property var remote: null
            function start(stream) {
                sender.addMediaStream(stream);
                if (win.offerAt < 0)
                    win.offerAt = probe.now();
                sender.createOffer();
            }
            RTCPeerConnection {
                id: sender
                property string iceServers: "[]"
                onIceCandidate: receiver.addIceCandidate(event)
                onLocalDescription: { receiver.setRemoteDescription(event); receiver.createAnswer(); }
            }
            RTCPeerConnection {
                id: receiver
                property string iceServers: "[]"
                onIceCandidate: sender.addIceCandidate(event)
                onLocalDescription: sender.setRemoteDescription(event)
                onAddStream: {
                    if (pair.remote)
                        return;
                    pair.remote = stream;
                    win.received += 1;
                }
            }
        }
    }

    RTCPeerConnection {
        id: capturer
        property string iceServers: "[]"
        onAddStream: {
            win.capture = stream;
            for (var i = 0; i < benchCount; ++i) {
                var pair = pairComponent.createObject(win);
                win.pairs.push(pair);
                pair.start(stream);
            }
        }
    }

    Component {
        id: outputComponent
        Item {
            width: 150
            height: 150
            property alias video: video
            property var remote: null
            RTCMediaStream { id: element; source: remote }
            VideoOutput { id: video; anchors.fill: parent; source: remote }
            Component.onCompleted: element.start()
        }
    }

    Grid {
        id: grid
        columns: 6
        spacing: 4
    }

    onReceivedChanged: {
        if (received !== benchCount)
            return;
        baseKb = probe.residentKb();
        var tile = Qt.createComponent("qrc:/Room/views/Channel_Stream_View.qml");
        for (var i = 0; i < pairs.length; ++i) {
            var slot = Qt.createQmlObject("import QtQuick 2.15; Item { width: 150; height: 150 }", grid);
            if (benchMode === "tile") {
                var record = { id: "r" + i, stream: pairs[i].remote, videooutput: null, values: {},
                               peer: { get: function () { return false; } },
                               set: function (key, value) { this.values[key] = value; } };
                var view = { model: record, appmodel: { get: function () { return "linux"; } },
                             onAudioVisualizer: function () {} };
                var item = tile.createObject(slot, { view: view, visible: true });
                item.render();
                views.push(item.video);
            } else {
                views.push(outputComponent.createObject(slot, { remote: pairs[i].remote }).video);
            }
        }
        poll.start();
    }

    Timer {
        id: poll
        interval: 5
        repeat: true
        onTriggered: {
            var flowing = 0;
            for (var i = 0; i < win.views.length; ++i)
                if (win.views[i].sourceRect.width > 0)
                    ++flowing;
            if (win.firstFrameAt < 0 && win.views[0].sourceRect.width > 0)
                win.firstFrameAt = probe.now();
            if (flowing === win.views.length) {
                stop();
                settle.start();
            }
        }
    }

    property double addedKb: 0
    property double cpuAt: 0
    property double wallAt: 0

    // Memory after a few pictures more, once every view shows its stream; then the CPU
    // of the whole process over the window.
    Timer {
        id: settle
        interval: 3000
        onTriggered: {
            win.addedKb = probe.residentKb() - win.baseKb;
            win.cpuAt = probe.cpuMs();
            win.wallAt = probe.now();
            cpuWindow.interval = probe.cpuWindowMs();
            cpuWindow.start();
        }
    }
    Timer {
        id: cpuWindow
        onTriggered: probe.done(JSON.stringify({
            mode: benchMode, count: benchCount,
            firstFrameMs: win.firstFrameAt - win.offerAt,
            addedKbPerView: win.addedKb / benchCount,
            addedKb: win.addedKb,
            cpuPercent: 100 * (probe.cpuMs() - win.cpuAt) / (probe.now() - win.wallAt)
        }))
    }

    Component.onCompleted: capturer.getUserMedia(constraints())
}
