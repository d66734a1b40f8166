import QtQuick 2.15
import QtTest 1.15
import SocketIO 1.0
import "qrc:/window.js" as DOM

// A sender at 20 events/s through a restart of the reference server, which drops every
// event of a namespace that is not authorised yet: each event reaches the other user once,
// in order, whether it was emitted while the server was up, down or coming back.
TestCase {
    id: test
    name: "SocketIOReconnect"

    property var socketModel: null
    property var models: ({})
    property var received: []
    property int sent: 0
    property var sending: null
    property var closed: []

    SocketIO {
        id: socketio
        reconnectionDelay: 100
        reconnectionDelayMax: 400
        onMessageIO: {
            var model = test.models[message.nsp.substring(1)];
            if (model)
                model.trigger(message.data[0], message.data[1]);
        }
        onNamespaceLeft: test.closed.push(nsp)
    }

    Timer {
        id: sender
        interval: 50
        repeat: true
        onTriggered: test.sending.emit("setSeq", { n: test.sent++ })
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.socketio = socketio;
        DOM.window.require(["socket.io"], function (Socket_Io_Model) { test.socketModel = Socket_Io_Model; });
        verify(test.socketModel);
        verify(referenceServer.start(), "the reference server starts");
    }

    function cleanupTestCase() {
        sender.stop();
        referenceServer.kill();
    }

    // The model of `peer` as seen by `user`: user's session on peer's namespace.
    function channel(peer, user) {
        var model = new test.socketModel({ id: String(peer.id), url: referenceServer.url(),
                                           "connect.sid": user["connect.sid"], supplier: false });
        test.models[peer.id] = model;
        model.connect();
        return model;
    }

    function inOrder() {
        for (var i = 0; i < test.received.length; ++i) {
            if (test.received[i] !== i)
                return "event " + i + " is " + test.received[i] + " in " + JSON.stringify(test.received);
        }
        return "";
    }

    function test_sender_through_a_restart() {
        var streamer = JSON.parse(referenceServer.signIn("streamer", "streamer"));
        var viewer = JSON.parse(referenceServer.signIn("viewer", "viewer"));
        // The streamer sends on the viewer's namespace; the viewer hears it on the
        // streamer's. Both ride the one connection.
        test.sending = channel(viewer, streamer);
        var hearing = channel(streamer, viewer);
        hearing.on("getSeq", function (event) { test.received.push(event.n); }, null);

        sender.start(); // before the first join: held until authorised
        tryVerify(function () { return test.received.length >= 10; }, 10000, "events flow");
        sender.stop();
        tryVerify(function () { return test.received.length === test.sent; }, 5000);

        referenceServer.kill();
        tryVerify(function () { return test.closed.length === 2; }, 5000, "both namespaces closed");
        var down = test.sent;
        sender.start(); // while the server is down
        tryVerify(function () { return test.sent >= down + 10; }, 5000);
        verify(referenceServer.start(), "the reference server starts again");
        var restarted = test.sent;
        // On through the re-joins and the second before their authorisation.
        tryVerify(function () { return test.received.length > restarted + 30; }, 15000,
                  "events flow after the restart: " + JSON.stringify(test.received.slice(-5)));
        sender.stop();
        tryVerify(function () { return test.received.length === test.sent; }, 5000,
                  test.received.length + " of " + test.sent + " arrived");
        compare(inOrder(), "");
        verify(referenceServer.output().indexOf("event before setAuthSocket dropped") === -1,
               "nothing reached the server unauthorised");
    }
}
