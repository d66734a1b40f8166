import QtQuick 2.15
import QtMultimedia 5.15
import QtTest 1.15
import RTCPeerConnection 1.0

// Two connections in one engine, signalled through each other's JSON, as two clients
// would be through the server.
Item {
    id: root
    width: 700
    height: 300

    property var offerer: null
    property var answerer: null
    property var localStreams: []
    property var remoteStreams: []
    property var levels: []

    Component {
        id: connectionComponent
        RTCPeerConnection {
            property var peer: null
            property bool answering: false
            property var added: []
            onIceCandidate: peer.addIceCandidate(event)
            onLocalDescription: {
                var description = JSON.parse(event);
                if (description.type === "offer") {
                    peer.setRemoteDescription(event);
                    peer.createAnswer();
                } else {
                    peer.setRemoteDescription(event);
                }
            }
            onAddStream: added.push(stream)
        }
    }

    RTCMediaStream {
        id: remoteItem
        property int levelCount: 0
        property real lastLevel: -1
        onAudioVisualizer: {
            levelCount++;
            lastLevel = JSON.parse(json).decibels;
        }
    }

    VideoOutput {
        id: firstOutput
        x: 0; width: 320; height: 240
        fillMode: VideoOutput.Stretch
    }
    VideoOutput {
        id: secondOutput
        x: 340; width: 320; height: 240
        fillMode: VideoOutput.Stretch
    }

    TestCase {
        name: "PeerConnection"
        when: windowShown

        function constraints() {
            return JSON.stringify({
                audio: true,
                video: { mediaSource: "camera", deviceId: "test",
                         mandatory: { minWidth: 160, minHeight: 120, maxWidth: 320, maxHeight: 240,
                                      minFrameRate: 10, maxFrameRate: 15 },
                         optional: [{ bandwidth: 300 }] }
            });
        }

        function makePair() {
            var a = connectionComponent.createObject(root);
            var b = connectionComponent.createObject(root);
            a.peer = b;
            b.peer = a;
            return [a, b];
        }

        function capture(connection) {
            var before = connection.added.length;
            connection.getUserMedia(constraints());
            tryVerify(function () { return connection.added.length > before; }, 5000, "capture arrives");
            var stream = connection.added[connection.added.length - 1];
            verify(stream.hasMediaSource(), "a capture is a local stream");
            return stream;
        }

        // Colour bars: a grab of the output holds several strongly saturated hues.
        function barColours(output) {
            var image = grabImage(output);
            var seen = {};
            for (var x = 8; x < output.width; x += 8) {
                var c = image.pixel(x, output.height / 4);
                var key = (c.r > 0.6 ? "R" : c.r < 0.3 ? "r" : "?") + (c.g > 0.6 ? "G" : c.g < 0.3 ? "g" : "?")
                        + (c.b > 0.6 ? "B" : c.b < 0.3 ? "b" : "?");
                if (key.indexOf("?") < 0)
                    seen[key] = true;
            }
            return Object.keys(seen).length;
        }

        function test_1_offer_answer_frames_and_levels() {
            var pair = makePair();
            offerer = pair[0];
            answerer = pair[1];
            var local = capture(offerer);
            compare(local.getVideoTracks(), true);
            compare(local.getAudioTracks(), true);
            verify(local.id.length > 0);
            offerer.addMediaStream(local);
            offerer.createOffer();
            tryVerify(function () { return answerer.added.length === 1; }, 5000, "remote stream announced");
            var remote = answerer.added[0];
            compare(remote.hasMediaSource(), false);
            compare(remote.id, local.id, "the sender's stream id travels in the description");
            compare(remote.getVideoTracks(), true);
            compare(remote.getAudioTracks(), true);
            remoteItem.source = remote;
            remoteItem.start();
            firstOutput.source = remote;
            tryVerify(function () { return remote.frameCount > 3; }, 10000, "decoded frames reach the surface");
            tryVerify(function () { return barColours(firstOutput) >= 4; }, 5000, "the output shows the colour bars");
            tryVerify(function () { return remoteItem.levelCount > 2; }, 5000, "audio levels arrive");
            verify(remoteItem.lastLevel > 0.7 && remoteItem.lastLevel <= 1.0, "a loud tone: " + remoteItem.lastLevel);
        }

        function test_2_second_stream_renegotiates() {
            var first = answerer.added[0];
            var framesBefore = first.frameCount;
            var second = capture(offerer);
            offerer.addMediaStream(second);
            offerer.createOffer();
            tryVerify(function () { return answerer.added.length === 2; }, 5000, "a second remote stream");
            var remote = answerer.added[1];
            compare(remote.id, second.id);
            verify(remote.id !== first.id);
            secondOutput.source = remote;
            tryVerify(function () { return remote.frameCount > 3; }, 10000, "the second stream plays");
            verify(first.frameCount > framesBefore, "the first stream keeps playing");
        }

        function test_3_close_then_new_offer() {
            offerer.close();
            answerer.close();
            offerer.destroy();
            answerer.destroy();
            var pair = makePair();
            var local = capture(pair[0]);
            pair[0].addMediaStream(local);
            pair[0].createOffer();
            tryVerify(function () { return pair[1].added.length === 1; }, 5000);
            var remote = pair[1].added[0];
            firstOutput.source = remote;
            tryVerify(function () { return remote.frameCount > 3; }, 10000, "frames after a fresh offer");
            pair[0].close();
            pair[1].close();
        }

        // The screen (the X display these tests run on) as a local stream with its preview.
        function test_4_screen_capture_preview() {
            var pair = makePair();
            var before = pair[0].added.length;
            pair[0].getUserMedia(JSON.stringify({ audio: false, video: { mediaSource: "screen", deviceId: "",
                mandatory: { maxWidth: 320, maxHeight: 240, maxFrameRate: 5 } } }));
            tryVerify(function () { return pair[0].added.length > before; }, 5000);
            var screen = pair[0].added[before];
            compare(screen.getVideoTracks(), true);
            compare(screen.getAudioTracks(), false);
            secondOutput.source = screen;
            tryVerify(function () { return screen.frameCount > 1; }, 5000, "the preview shows the screen");
            screen.stop();
            var stopped = screen.frameCount;
            wait(600);
            compare(screen.frameCount, stopped, "a stopped capture sends nothing");
            pair[0].close();
        }

        // One capture sent on two outgoing connections, as a broadcaster does to each viewer.
        function test_5_one_capture_two_viewers() {
            var first = makePair();
            var second = makePair();
            var local = capture(first[0]);
            first[0].addMediaStream(local);
            second[0].addMediaStream(local);
            first[0].createOffer();
            second[0].createOffer();
            tryVerify(function () { return first[1].added.length === 1 && second[1].added.length === 1; }, 5000);
            var a = first[1].added[0], b = second[1].added[0];
            compare(a.id, local.id);
            compare(b.id, local.id);
            tryVerify(function () { return a.frameCount > 3 && b.frameCount > 3; }, 10000, "both viewers decode");
            first[0].close();
            first[1].close();
            var still = b.frameCount;
            tryVerify(function () { return b.frameCount > still + 3; }, 5000, "closing one viewer leaves the other");
            second[0].close();
            second[1].close();
            local.stop();
        }
    }
}
