import QtQuick 2.15
import QtTest 1.15
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config

// A broadcaster and a viewer, each with the program's own application model, peer records
// and connection models over the real wrapper and backend; the socket between them is a
// relay that renames "set…" events to "get…" as the server does.
TestCase {
    id: test
    name: "ConnectionStreams"
    when: windowShown

    property var libs: ({})
    property var queue: []
    property var routes: ({})

    QtObject {
        id: bridge
        function getSetting(key) { return ""; }
        function setSetting(key, value) {}
        function enumerateDevices() { return "[\n]\n"; }
    }

    // Delivers relayed events a moment later, as the network would.
    Timer {
        interval: 1
        repeat: true
        running: test.queue.length > 0
        onTriggered: {
            var batch = test.queue;
            test.queue = [];
            batch.forEach(function (item) { item(); });
        }
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.socketio = {
            connect: function (url) { return { of: function (nsp) {} }; },
            emit: function (nsp, event, data) {
                var target = test.routes[nsp];
                if (!target || event.indexOf("set") !== 0)
                    return;
                var name = "get" + event.slice(3);
                if (typeof target.connection[name] !== "function")
                    return; // not signalling (status, messages)
                test.queue = test.queue.concat([function () { target.connection[name](data); }]);
            },
            on: function (nsp, event, callback) {},
            disconnect: function (nsp) {}
        };
        DOM.window.require(["underscore", "backbone"], function (_, Backbone) {
            libs._ = _;
            _.extend(DOM.document, Backbone.Events);
        });
        DOM.window.require(["App/models/App_Base_Model"], function (Model) { libs.App_Base_Model = Model; });
        verify(libs.App_Base_Model);
    }

    function newAppModel() {
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"], { url: "http://127.0.0.1:9" });
        return new libs.App_Base_Model(config);
    }

    function camera() {
        return { video: { mediaSource: "camera", deviceId: "test",
                          mandatory: { minWidth: 160, minHeight: 120, maxWidth: 320, maxHeight: 240,
                                       minFrameRate: 1, maxFrameRate: 15 },
                          optional: [{ bandwidth: 300 }] },
                 audio: false };
    }

    function test_stopped_camera_leaves_the_viewer() {
        var broadcaster = newAppModel(), viewer = newAppModel();
        var own = broadcaster.peers.add({ id: 900, supplier: true });
        var viewerAtBroadcaster = broadcaster.peers.add({ id: 901 });
        var broadcasterAtViewer = viewer.peers.add({ id: 900 });
        // What the broadcaster sends on "/901" reaches the viewer's record of it, and back.
        test.routes = { "/901": broadcasterAtViewer, "/900": viewerAtBroadcaster };
        var removed = [];
        broadcasterAtViewer.streams.on("remove", function (record) { removed.push(record.id); });

        own.capture("camera", camera());
        tryVerify(function () { return own.streams.length === 1; }, 5000, "the camera");
        own.capture("screen", camera());
        tryVerify(function () { return own.streams.length === 2; }, 5000, "a second capture");
        viewerAtBroadcaster.connection.setOfferESR(); // the viewer's dialer asked for the streams
        var streams = broadcasterAtViewer.streams;
        tryVerify(function () { return streams.length === 2; }, 5000, "the viewer lists both streams");
        tryVerify(function () {
            return streams.every(function (r) { return r.stream.frameCount > 2; });
        }, 15000, "the viewer receives both");

        // The broadcaster turns the camera off, as the room does: remove the record, stop it.
        var cameraRecord = own.streams.at(0);
        var cameraId = cameraRecord.id;
        var cameraAtViewer = streams.get(cameraId).stream;
        var otherAtViewer = streams.find(function (r) { return r.id !== cameraId; }).stream;
        own.streams.remove(cameraRecord);
        cameraRecord.stop();
        tryVerify(function () { return removed.length === 1; }, 5000, "the viewer's list raises remove");
        compare(removed[0], cameraId);
        compare(streams.length, 1);
        var frozen = cameraAtViewer.frameCount, going = otherAtViewer.frameCount;
        tryVerify(function () { return otherAtViewer.frameCount > going + 5; }, 10000, "the other stream plays on");
        compare(cameraAtViewer.frameCount, frozen, "no picture of the stopped camera");

        broadcaster.peers.reset();
        viewer.peers.reset();
        own.streams.each(function (r) { r.stop(); });
    }

    // A capture the backend cannot make shows the peer model's plugin failure message.
    function test_failed_capture_raises_the_plugin_error() {
        var appmodel = newAppModel();
        var own = appmodel.peers.add({ id: 910, supplier: true });
        var messages = [];
        own.on("app.error.plugin", function (message) { messages.push(message); });
        own.capture("audio", { video: false, audio: false });
        tryVerify(function () { return messages.length === 1; }, 5000, "the failure reaches the user");
        verify(messages[0].length > 0);
        compare(own.streams.length, 0);
        appmodel.peers.reset();
    }
}
