import QtQuick 2.15
import QtTest 1.15
import "qrc:/window.js" as DOM

// The script wrapper as the interface logic uses it: module "rtcpeerconnection" loaded by
// the script host, two instances signalling each other with parsed objects.
TestCase {
    id: test
    name: "RTCPeerConnectionWrapper"
    when: windowShown

    property var wrapperClass: null
    // Public servers are unreachable here; they must not hold anything up.
    property var servers: [
        { urls: "stun:127.0.0.1:3478", username: "mirava", password: "secret" },
        { urls: "stun:stun.l.google.com:19302" },
        { urls: ["stun:stun1.l.google.com:19302"] }
    ]

    QtObject {
        id: seen
        property var locals: []
        property var remotes: []
        property var descriptions: []
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.require(["rtcpeerconnection"], function (Module) { test.wrapperClass = Module; });
        verify(wrapperClass, "the module loads from the resources");
    }

    function constraints() {
        return { audio: true,
                 video: { mediaSource: "camera", deviceId: "test",
                          mandatory: { minWidth: 160, minHeight: 120, maxWidth: 320, maxHeight: 240,
                                       minFrameRate: 1, maxFrameRate: 2 },
                          optional: [{ bandwidth: 80 }] } };
    }

    function test_1_instance_shape() {
        var pc = new wrapperClass({ iceServers: servers }, { optional: [{ DtlsSrtpKeyAgreement: true }] });
        compare(pc.TAG, "RTCPeerConnection");
        verify(pc.el !== null, "the QML object is made");
        compare(pc.el.model, pc);
        compare(pc.get("iceServers"), servers);
        compare(JSON.parse(pc.el.iceServers), servers, "the backend reads the list from the object");
        compare(pc.onaddstream, null);
        compare(pc.onIceCandidate, null);
        compare(typeof pc.removeStream, "function");
        verify(typeof pc.addTrack === "undefined");
        pc.close();
        compare(pc.el, null);
    }

    // The transport policy travels with the list as a browser's configuration object;
    // the default keeps the bare list.
    function test_1_transport_policy() {
        var relay = new wrapperClass({ iceServers: servers, iceTransportPolicy: "relay" });
        compare(JSON.parse(relay.el.iceServers), { iceServers: servers, iceTransportPolicy: "relay" });
        relay.close();
        var all = new wrapperClass({ iceServers: servers, iceTransportPolicy: "all" });
        compare(JSON.parse(all.el.iceServers), servers);
        all.close();
    }

    function test_2_offer_answer_with_objects() {
        var started = Date.now();
        var a = new wrapperClass({ iceServers: servers });
        var b = new wrapperClass({ iceServers: servers });
        a.onIceCandidate = function (c) {
            verify(typeof c === "object" && c.candidate.indexOf("candidate:") === 0);
            b.addIceCandidate(c);
        };
        b.onIceCandidate = function (c) { a.addIceCandidate(c); };
        a.onLocalDescription = function (d) {
            seen.descriptions.push(d.type);
            b.setRemoteDescription(d);
            b.createAnswer();
        };
        b.onLocalDescription = function (d) {
            seen.descriptions.push(d.type);
            a.setRemoteDescription(d);
        };
        b.onaddstream = function (s) { seen.remotes.push(s); };
        a.getUserMedia(constraints(), function (s) { seen.locals.push(s); }, function () { fail("no error"); });
        tryVerify(function () { return seen.locals.length === 1; }, 5000, "the capture reaches success()");
        var local = seen.locals[0];
        verify(local.hasMediaSource());
        a.addStream(local);
        a.createOffer();
        tryVerify(function () { return seen.remotes.length === 1; }, 5000, "onaddstream gets the remote stream");
        tryVerify(function () { return seen.descriptions.length === 2; }, 5000);
        compare(seen.descriptions, ["offer", "answer"]);
        var remote = seen.remotes[0];
        compare(remote.hasMediaSource(), false);
        compare(remote.id, local.id);
        // At 2 frames a second the first picture takes a moment; unreachable STUN adds nothing.
        tryVerify(function () { return remote.frameCount > 0; }, 8000, "frames arrive");
        verify(Date.now() - started < 8000, "no wait on unreachable servers");
        a.close();
        b.close();
    }

    function test_3_second_capture_replaces_callbacks() {
        var pc = new wrapperClass({ iceServers: [] });
        var first = [], second = [];
        pc.getUserMedia({ audio: true, video: false }, function (s) { first.push(s); });
        pc.getUserMedia({ audio: true, video: false }, function (s) { second.push(s); });
        tryVerify(function () { return second.length === 2; }, 5000);
        compare(first.length, 0);
        verify(second[0].id !== second[1].id);
        compare(second[0].getVideoTracks(), false);
        compare(second[0].getAudioTracks(), true);
        second[0].stop();
        second[1].stop();
        pc.close();
    }

    // A capture the backend cannot make reaches the error callback, not silence.
    function test_4_failed_capture_reaches_error() {
        var pc = new wrapperClass({ iceServers: [] });
        var streams = [], errors = [], heard = [];
        pc.onerror = function (failure) { heard.push(failure.operation); };
        pc.getUserMedia({ audio: false, video: false }, function (s) { streams.push(s); },
                        function (failure) { errors.push(failure); });
        tryVerify(function () { return errors.length === 1; }, 5000, "the error callback is called");
        compare(errors[0].operation, "getUserMedia");
        verify(errors[0].message.length > 0);
        compare(heard, ["getUserMedia"]);
        compare(streams.length, 0);
        pc.close();
    }

    // One of two sent streams removed and renegotiated: the receiver hears "remove" for it
    // and its pictures stop while the other stream's go on.
    function test_5_remove_stream_renegotiates() {
        var a = new wrapperClass({ iceServers: [] });
        var b = new wrapperClass({ iceServers: [] });
        var locals = [], remotes = [], removed = [];
        a.onIceCandidate = function (c) { b.addIceCandidate(c); };
        b.onIceCandidate = function (c) { a.addIceCandidate(c); };
        a.onLocalDescription = function (d) { b.setRemoteDescription(d); b.createAnswer(); };
        b.onLocalDescription = function (d) { a.setRemoteDescription(d); };
        b.onaddstream = function (s) { remotes.push(s); };
        b.onremovestream = function (s) { removed.push(s.id); };
        var fast = constraints();
        fast.video.mandatory.maxFrameRate = 15;
        fast.audio = false;
        a.getUserMedia(fast, function (s) { locals.push(s); });
        tryVerify(function () { return locals.length === 1; }, 5000);
        a.getUserMedia(fast, function (s) { locals.push(s); });
        tryVerify(function () { return locals.length === 2; }, 5000);
        a.addStream(locals[0]);
        a.addStream(locals[1]);
        a.createOffer();
        tryVerify(function () { return remotes.length === 2; }, 5000);
        tryVerify(function () { return remotes[0].frameCount > 2 && remotes[1].frameCount > 2; }, 10000, "both play");

        a.removeStream(locals[0]);
        a.createOffer();
        tryVerify(function () { return removed.length === 1; }, 5000, "the receiver hears the removal");
        compare(removed[0], locals[0].id);
        var gone = remotes[0].id === locals[0].id ? remotes[0] : remotes[1];
        var kept = gone === remotes[0] ? remotes[1] : remotes[0];
        var stopped = gone.frameCount, going = kept.frameCount;
        tryVerify(function () { return kept.frameCount > going + 5; }, 10000, "the other stream keeps playing");
        compare(gone.frameCount, stopped, "the removed stream shows nothing more");
        verify(locals[0].frameCount > 0, "the capture itself still runs (it was only removed)");
        a.close();
        b.close();
        locals[0].stop();
        locals[1].stop();
    }
}
