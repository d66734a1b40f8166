import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config

// Other users, through the reference server, against the signed-in script layer: what
// their presence does to their records, and what a hostile one cannot do.
TestCase {
    id: test
    name: "RemotePeers"
    width: 430
    height: 700
    when: windowShown

    property var view: null
    property var libs: ({})

    FakeBridge { id: bridge }

    QtObject {
        id: analytics
        function enable(json) {}
        function logEvent(name) {}
    }

    SocketIO {
        id: socketio
        onMessageIO: if (test.view) test.view.onMessageIO(message)
    }

    // The attacker: a socket connection of its own, signed in as another user.
    SocketIO { id: attacker }

    StackView { id: stackView; anchors.fill: parent }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.analytics = analytics;
        DOM.window.socketio = socketio;
        DOM.window.stackView = stackView;
        DOM.window.require(["underscore", "backbone", "App/views/App_Index_view"], function (_, Backbone, View) {
            libs._ = _;
            libs.App_Index_View = View;
            _.extend(DOM.document, Backbone.Events);
        });
        verify(libs.App_Index_View, "root view loads");
    }

    function serverRequest(method, path, body) {
        var answer = { status: 0, body: null };
        var request = new XMLHttpRequest();
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE)
                return;
            answer.body = request.responseText ? JSON.parse(request.responseText) : null;
            answer.status = request.status;
        };
        request.open(method, serverUrl + path);
        request.setRequestHeader("Accept", "application/json");
        request.setRequestHeader("Content-Type", "application/json");
        request.send(body === undefined ? null : JSON.stringify(body));
        tryVerify(function () { return answer.status !== 0; }, 5000);
        return answer;
    }

    function sinkOf(event) {
        return serverRequest("GET", "/_sink/socket?event=" + event).body;
    }

    function newAppModel() {
        // Authorisations of earlier tests would answer the waits below.
        compare(serverRequest("DELETE", "/_sink/socket").status, 204);
        // res_id null: the home opens no start-up channel, so only the events under test
        // bring peers into the list.
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"],
                                   { url: serverUrl, media_host: serverUrl, request_timeout: 5000, res_id: null });
        test.view = new libs.App_Index_View({}, config);
        return test.view.model;
    }

    function authorised(nsp, user) {
        return sinkOf("setAuthSocket").some(function (e) { return e.nsp === nsp && e.user === user && e.sid_valid; });
    }

    // The guest starts streaming and stops again: the user's record of the guest drops
    // each stream it held with "remove", and stops it.
    function test_peer_that_stops_streaming_leaves_no_stream() {
        var appmodel = newAppModel();
        var auth = appmodel.getModule("Auth");
        auth.model.set({ username: "viewer", password: "viewer" });
        auth.login();
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 5000);
        var guest = null;
        appmodel.peers.getModel({ id: 42 }, function (error, peer) { guest = peer; });
        tryVerify(function () { return guest !== null && authorised("/42", 41); }, 5000, "the guest's namespace is joined");

        // The guest's own session from here on; the user's script layer needs no request.
        compare(serverRequest("POST", "/auth", { username: "guest", password: "guest" }).status, 200);
        compare(serverRequest("PATCH", "/peers/42", { status: "stream" }).status, 200);
        tryVerify(function () { return guest.get("status") === "stream"; }, 5000, "the server says the guest streams");
        var stopped = [];
        function received(id) { return { id: id, stop: function () { stopped.push(id); } }; }
        guest.streams.add({ id: "guest-camera", recordable: true }, { peer: guest, stream: received("guest-camera") });
        guest.streams.add({ id: "guest-screen", recordable: true }, { peer: guest, stream: received("guest-screen") });
        var removed = [];
        guest.streams.on("remove", function (stream) { removed.push(stream.id); });

        compare(serverRequest("PATCH", "/peers/42", { status: "online" }).status, 200);
        tryVerify(function () { return guest.get("status") === "online"; }, 5000, "the server says the guest is online");
        compare(guest.streams.length, 0, "no stream left behind");
        compare(removed, ["guest-camera", "guest-screen"], "each stream raised remove");
        compare(stopped, ["guest-camera", "guest-screen"], "and was stopped");
        appmodel.peers.reset();
        auth.destroy();
    }

    function test_forged_server_kinds_change_nothing() {
        var appmodel = newAppModel();
        // Signed in first, so that the engine's cookie jar ends with the user's own session.
        var guest = serverRequest("POST", "/auth", { username: "guest", password: "guest" });
        compare(guest.status, 200);
        var auth = appmodel.getModule("Auth");
        auth.model.set({ username: "viewer", password: "viewer" });
        auth.login();
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 5000);
        var own = appmodel.peers.getSupplier();
        compare(own.id, 41);
        tryVerify(function () { return authorised("/41", 41); }, 5000, "the user's namespace is authorised");

        attacker.connect(serverUrl).of("/41");
        attacker.emit("/41", "setAuthSocket", { "connect.sid": guest.body["connect.sid"] });
        tryVerify(function () { return authorised("/41", 42); }, 5000, "the attacker is signed in on the user's namespace");

        var forged = [
            ["setRemovePeerSA", { data: { id: 41 } }],
            ["setAddPeerSA", { data: { id: 7 } }],
            ["setMessageSR", { data: { id: 4242, body: "from the streamer", author_id: 7, res_id: 41 } }],
            ["setStatusESR", { data: { id: 41, status: "offline" } }]
        ];
        for (var i = 0; i < forged.length; ++i)
            attacker.emit("/41", forged[i][0], forged[i][1]);
        // A real call after them: once it is here, anything relayed before it is too.
        var calls = [];
        appmodel.peers.on("on.get.dialer.rse", function (dialer) { calls.push(dialer); });
        attacker.emit("/41", "setDialerRSE", { dialer: { emit: 41, receive: 42, type: "stream" } });
        tryVerify(function () { return calls.length === 1; }, 10000, "the real event arrives");

        verify(appmodel.peers.getSupplier() === own, "the own record stays");
        compare(appmodel.peers.where({ id: 41 }).length, 1);
        compare(own.get("status"), "online");
        verify(!appmodel.peers.get(7), "no room was joined on the attacker's word");
        var sender = appmodel.peers.get(42);
        verify(sender, "the sender is known from its real event");
        compare(sender.messages.length, 0, "no server message with a forged author");
        compare(sender.id, 42);
        for (i = 0; i < forged.length; ++i) {
            var refused = sinkOf(forged[i][0]).filter(function (e) { return e.user === 42 && e.refused === "server-only"; });
            compare(refused.length, 1, forged[i][0] + " is refused and recorded by the server");
        }
        compare(serverRequest("GET", "/peers/41").body.status, "online", "the server keeps the user online");

        attacker.disconnect("/41");
        appmodel.peers.reset();
        auth.destroy();
    }
}
