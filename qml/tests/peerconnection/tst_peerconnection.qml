import QtQuick 2.15
import QtTest 1.15
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config

// The connection model of each peer: what goes out on its namespace, what arriving events
// do to the peer's records, and the batching of remote candidates. The WebRTC wrapper is
// replaced by a recorder; the socket bridge by one that records what is sent.
TestCase {
    id: test
    name: "PeerConnection"

    property var view: null
    property var libs: ({})
    property var sent: []
    property var wrappers: []

    QtObject {
        id: bridge
        function getSetting(key) { return ""; }
        function setSetting(key, value) {}
        function enumerateDevices() { return "[\n]\n"; }
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.socketio = {
            connect: function (url) { return { of: function (nsp) {} }; },
            emit: function (nsp, event, data) { test.sent.push({ nsp: nsp, event: event, data: data }); },
            on: function (nsp, event, callback) {},
            disconnect: function (nsp) { test.sent.push({ nsp: nsp, event: "left" }); }
        };
        DOM.window.require(["underscore", "backbone"], function (_, Backbone) {
            libs._ = _;
            libs.Backbone = Backbone;
            _.extend(DOM.document, Backbone.Events);
        });
        // A wrapper that records every call; handlers are driven by the tests.
        DOM.window.require.undef("rtcpeerconnection");
        DOM.define("rtcpeerconnection", ["backbone"], function (Backbone) {
            return Backbone.Model.extend({
                initialize: function () { this.calls = []; test.wrappers.push(this); },
                createOffer: function () { this.calls.push(["createOffer"]); },
                createAnswer: function () { this.calls.push(["createAnswer"]); },
                addStream: function (s) { this.calls.push(["addStream", s.id]); },
                addIceCandidate: function (c) { this.calls.push(["addIceCandidate", c.candidate]); },
                setRemoteDescription: function (d) { this.calls.push(["setRemoteDescription", d.type]); },
                close: function () { this.calls.push(["close"]); }
            });
        });
        DOM.window.require(["App/models/App_Base_Model"], function (Model) { libs.App_Base_Model = Model; });
        verify(libs.App_Base_Model);
    }

    function newAppModel() {
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"], { url: "http://127.0.0.1:9" });
        var appmodel = new libs.App_Base_Model(config);
        test.view = { model: appmodel };
        test.sent = [];
        test.wrappers = [];
        return appmodel;
    }

    function sentOn(nsp, event) {
        return test.sent.filter(function (m) { return m.nsp === nsp && m.event === event; });
    }

    function candidate(n) {
        return { candidate: "candidate:" + n + " 1 udp 1 127.0.0.1 " + (40000 + n) + " typ host", sdpMid: "video0", sdpMLineIndex: 0 };
    }

    function test_relay_only_setting_reaches_every_connection() {
        var appmodel = newAppModel();
        appmodel.set("ice_transport_policy", "relay");
        var peer = appmodel.peers.add({ id: 205 });
        peer.connection.getOfferESR({ data: { type: "offer", sdp: "v=0" } });
        peer.connection.setOfferESR();
        compare(peer.connection.connectionrse.get("iceTransportPolicy"), "relay");
        compare(peer.connection.connectionesr.get("iceTransportPolicy"), "relay");
        appmodel.peers.reset();
    }

    function test_candidates_are_applied_in_batches() {
        var appmodel = newAppModel();
        var a = appmodel.peers.add({ id: 201 });
        var b = appmodel.peers.add({ id: 202 });
        a.connection.getOfferESR({ data: { type: "offer", sdp: "v=0" } });
        b.connection.getOfferESR({ data: { type: "offer", sdp: "v=0" } });
        var incomingA = a.connection.connectionrse, incomingB = b.connection.connectionrse;
        function applied(wrapper) {
            return wrapper.calls.filter(function (c) { return c[0] === "addIceCandidate"; }).map(function (c) { return c[1]; });
        }
        // The batch timer is driven by hand: each armed delay waits here until it is fired.
        var armed = [];
        a.connection.schedule = function (callback, delay) { armed.push({ callback: callback, delay: delay }); };
        for (var i = 0; i < 10; ++i)
            a.connection.getCandidateESR(candidate(i));
        compare(armed.length, 1, "one delay for the whole batch");
        compare(armed[0].delay, 3000);
        compare(applied(incomingA).length, 0, "nothing before the delay ends");
        armed.shift().callback();
        compare(applied(incomingA).length, 10);
        for (i = 0; i < 10; ++i)
            compare(applied(incomingA)[i], candidate(i).candidate, "in arrival order");
        compare(applied(incomingB).length, 0, "never applied to another peer's connection");

        a.connection.getCandidateESR(candidate(10));
        compare(armed.length, 1, "a later candidate waits its own delay");
        compare(applied(incomingA).length, 10);
        armed.shift().callback();
        compare(applied(incomingA).length, 11);
        appmodel.peers.reset();
    }

    function test_answer_and_renegotiation() {
        var appmodel = newAppModel();
        var peer = appmodel.peers.add({ id: 203 });
        peer.connection.getNegotiationNeededESR({ data: { type: "offer", sdp: "v=0" } });
        compare(peer.connection.connectionrse, null, "renegotiation before any offer is ignored");

        peer.connection.getOfferESR({ data: { type: "offer", sdp: "v=0" } });
        var incoming = peer.connection.connectionrse;
        compare(incoming.calls, [["setRemoteDescription", "offer"], ["createAnswer"]]);
        compare(incoming.get("iceServers"), appmodel.get("ice_servers"), "every ICE server of the setting");
        compare(incoming.get("iceTransportPolicy"), "all", "the default policy");
        incoming.onLocalDescription({ type: "answer", sdp: "v=0" });
        compare(sentOn("/203", "setAnswerRSE")[0].data, { data: { type: "answer", sdp: "v=0" } });
        incoming.onIceCandidate(candidate(1));
        compare(sentOn("/203", "setCandidateRSE")[0].data, candidate(1), "candidates go out bare");

        incoming.onaddstream({ id: "remote-1", stop: function () {} });
        compare(peer.streams.length, 1);
        compare(peer.get("status"), "stream");
        peer.connection.getStatusESR({ data: { status: "stream" } });
        compare(peer.streams.length, 1, "status stream keeps the streams");
        peer.connection.getStatusESR({ data: { status: "online", supplier: true } });
        compare(peer.streams.length, 0, "any other status removes them");
        compare(peer.get("supplier"), false, "a peer never makes itself the user's own record");
        appmodel.peers.reset();
    }

    function test_own_streams_reach_every_other_peer_but_firefox() {
        var appmodel = newAppModel();
        var own = appmodel.peers.add({ id: 300, supplier: true });
        var chrome = appmodel.peers.add({ id: 301 });
        var firefox = appmodel.peers.add({ id: 302, browser: "firefox" });
        chrome.connection.setOfferESR();
        firefox.connection.setOfferESR();
        var toChrome = chrome.connection.connectionesr, toFirefox = firefox.connection.connectionesr;
        toChrome.calls = [];
        toFirefox.calls = [];
        test.sent = [];
        own.streams.add({ id: "camera-1", recordable: true, mediaSource: "camera" }, { peer: own, stream: { id: "camera-1", stop: function () {} } });
        compare(toChrome.calls, [["addStream", "camera-1"], ["createOffer"]]);
        compare(toFirefox.calls, [], "firefox peers only get streams by explicit offers");
        compare(own.get("status"), "stream");
        toChrome.onLocalDescription({ type: "offer", sdp: "v=1" });
        compare(sentOn("/301", "setNegotiationNeededESR").length, 1);
        own.streams.reset();
        own.streams.trigger("empty");
        compare(own.get("status"), "online");
        appmodel.peers.reset();
    }

    function test_peer_list_announcements() {
        var appmodel = newAppModel();
        var peer = appmodel.peers.add({ id: 204 });
        peer.connection.getRemovePeerSA({ data: 999 });
        compare(appmodel.peers.length, 1, "an unknown id changes nothing");
        var heard = [];
        appmodel.peers.on("on.get.dialer.rse", function (dialer) { heard.push(dialer); });
        peer.connection.getDialerRSE({ dialer: { emit: 204, receive: 1 } });
        compare(heard, [{ emit: 204, receive: 1 }]);
        var animations = [];
        peer.connection.on("on.get.animation", function (a) { animations.push(a); });
        peer.connection.getAnimationSR({ type: "like", value: 3 });
        compare(animations, [{ type: "like", value: 3 }]);
        test.sent = [];
        peer.connection.getRemovePeerSA({ data: { id: 204 } });
        compare(appmodel.peers.length, 0);
        compare(sentOn("/204", "left").length, 1, "a removed peer leaves its namespace");
        compare(peer.connection.connectionesr, null);
    }

    // Announcements and attributes that a remote peer could forge: none of them removes,
    // replaces or renames the user's own record, and each is logged.
    function test_remote_events_never_touch_the_own_record() {
        var appmodel = newAppModel();
        var own = appmodel.peers.add({ id: 41, supplier: true, status: "online" });
        var remote = appmodel.peers.add({ id: 42, status: "online" });
        var removed = [];
        appmodel.peers.on("remove", function (peer) { removed.push(peer.id); });

        ignoreWarning("Peer_Connection_Model.getRemovePeerSA: the user's own record is never removed by an announcement");
        remote.connection.getRemovePeerSA({ data: { id: 41 } });
        ignoreWarning("Peer_Connection_Model.getRemovePeerSA: the user's own record is never removed by an announcement");
        remote.connection.getRemovePeerSA({ data: "41" });
        ignoreWarning("Peer_Connection_Model.getAddPeerSA: an announcement of the user's own record ignored");
        remote.connection.getAddPeerSA({ data: { id: 41, supplier: false, name: "someone else" } });
        ignoreWarning("Peer_Connection_Model.getStatusESR: attributes for peer 41 on the namespace of 42 dropped");
        remote.connection.getStatusESR({ data: { id: 41, status: "offline" } });
        ignoreWarning("Peer_Connection_Model.getStatusESR: the user's own record does not take remote attributes");
        own.connection.getStatusESR({ data: { status: "offline" } });
        ignoreWarning("Peer_Connection_Model.getStatusESR: payload without attributes dropped");
        remote.connection.getStatusESR({ data: "41" });

        compare(removed, [], "nothing left the list");
        verify(appmodel.peers.get(41) === own, "the own record stays the listed one");
        compare(appmodel.peers.where({ id: 41 }).length, 1);
        compare(own.get("status"), "online");
        compare(own.get("supplier"), true);
        compare(remote.id, 42, "a peer keeps its id");
        compare(remote.get("status"), "online");

        remote.connection.getStatusESR({ data: { id: 42, status: "stream", name: "Guest", select: true, supplier: true } });
        compare(remote.get("name"), "Guest", "the peer's own attributes still apply");
        compare(remote.get("select"), false, "the interface's own flags stay");
        compare(remote.get("supplier"), false);
        compare(remote.get("status"), "stream");
        appmodel.peers.reset();
    }

    // A peer that stops streaming: each of its streams is removed (views follow "remove")
    // and stopped.
    function test_status_without_stream_removes_and_stops_each_stream() {
        var appmodel = newAppModel();
        var peer = appmodel.peers.add({ id: 205 });
        peer.connection.getOfferESR({ data: { type: "offer", sdp: "v=0" } });
        var stopped = [];
        function remoteStream(id) { return { id: id, stop: function () { stopped.push(id); } }; }
        peer.connection.connectionrse.onaddstream(remoteStream("remote-1"));
        peer.connection.connectionrse.onaddstream(remoteStream("remote-2"));
        compare(peer.streams.length, 2);
        var removed = [];
        var emptied = 0;
        peer.streams.on("remove", function (stream) { removed.push(stream.id); });
        peer.streams.on("empty", function () { emptied += 1; });
        peer.connection.getStatusESR({ data: { id: 205, status: "online" } });
        compare(peer.streams.length, 0, "no stream left behind");
        compare(removed, ["remote-1", "remote-2"], "each raised remove");
        compare(stopped, ["remote-1", "remote-2"], "each was stopped");
        compare(emptied, 1, "the list reports it is empty once");
        appmodel.peers.reset();
    }
}
