import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config

// One measurement per process (see chatbench.cpp): `mode` is
//   chat      the events reach the listed public chat as in the program: socket item,
//             root view routing, the peer's message collection, the chat's list;
//   handler   the same events reach a bare messageIO handler that counts them;
//   list      the same events' texts go into a bare ListView.
// A warm-up blast first, then `count` events (bodies `bodyLength` characters long when it
// is above 0); the time until the last is handled (listed), the interface thread's CPU
// time, the resident memory the measured events added, and the longest stall of the
// event loop meanwhile (how long a click could wait for an answer).
Window {
    id: root
    width: 430
    height: 700
    visible: true

    property var app: null
    property var chat: null
    property int handled: 0
    property int target: -1
    property double started: 0
    property double startedCpu: 0
    property double baseKb: 0
    property int warmup: 200
    property bool measuring: false
    property double lastBeat: 0
    property double longestStall: 0

    // Beats every 10 ms while measuring; a late beat is a stall of the event loop.
    Timer {
        interval: 10
        repeat: true
        running: root.measuring
        onTriggered: {
            var at = probe.now();
            root.longestStall = Math.max(root.longestStall, at - root.lastBeat);
            root.lastBeat = at;
        }
    }

    QtObject {
        id: bridge
        signal callFromURL(string result)
        function getSetting(key) { return ""; }
        function setSetting(key, value) {}
        function enumerateDevices() { return "[]"; }
        function getArguments() { return "Mirava"; }
        function setPhoto(item, name) { return ""; }
    }

    QtObject {
        id: analytics
        function enable(json) {}
        function logEvent(name) {}
    }

    SocketIO {
        id: socketio
        onMessageIO: {
            if (mode === "chat")
                root.app.onMessageIO(message);
            else if (message.data[0] === "getMessageSR") {
                if (mode === "list")
                    bare.append({ body: message.data[1].data.body });
                root.tick();
            }
        }
    }

    StackView { id: stackView; anchors.fill: parent }

    Item {
        id: chatsSlot
        anchors.top: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 67
    }

    ListModel { id: bare }

    ListView {
        visible: mode === "list"
        anchors.fill: chatsSlot
        model: bare
        spacing: 5
        delegate: Text {
            width: 300
            text: body
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
        onCountChanged: { positionViewAtEnd(); currentIndex = count - 1; }
    }

    function tick() {
        if (++handled === target)
            finished();
    }

    function listedCount() {
        return root.chat.el.chat_message_collection.count;
    }

    // Counted when the chat's list grows.
    Connections {
        target: root.chat ? root.chat.el.chat_message_collection : null
        ignoreUnknownSignals: true
        function onCountChanged() {
            if (root.listedCount() === root.target)
                root.finished();
        }
    }

    function blast(n, from, length) {
        socketio.emit("/7", "blast", { n: n, from: from, length: length || 0 });
    }

    function finished() {
        var at = probe.now();
        if (target === warmup) {
            gc();
            baseKb = probe.residentKb();
            target = warmup + count;
            started = probe.now();
            startedCpu = probe.threadCpuMs();
            lastBeat = started;
            measuring = true;
            blast(count, warmup + 1, bodyLength);
            return;
        }
        listedMs = at - started;
        listedCpuMs = probe.threadCpuMs() - startedCpu;
        // Stalls are counted until the list is drawn with what came: a long text is laid
        // out for that frame. A bare handler draws nothing.
        if (mode === "handler") {
            report();
        } else {
            root.frameSwapped.connect(root.afterFrame);
            root.update();
        }
    }

    property double listedMs: 0
    property double listedCpuMs: 0
    property bool reported: false

    function afterFrame() {
        if (!reported)
            report();
    }

    function report() {
        reported = true;
        measuring = false;
        var stall = Math.max(longestStall, probe.now() - lastBeat);
        var ms = listedMs;
        var cpuMs = listedCpuMs;
        gc();
        probe.done(JSON.stringify({ mode: mode, count: count, bodyLength: bodyLength, ms: ms, rate: count / (ms / 1000),
                                    cpuMs: cpuMs, stallMs: stall, addedKb: probe.residentKb() - baseKb }));
    }

    Component.onCompleted: {
        DOM.window.application = root;
        DOM.window.c_window = bridge;
        DOM.window.analytics = analytics;
        DOM.window.stackView = stackView;
        DOM.window.socketio = socketio;
        if (mode === "chat") {
            var libs = {};
            DOM.window.require(["underscore", "backbone", "App/views/App_Index_view", "Room/views/Room_Chats_View"],
            function (_, Backbone, View, Room_Chats_View) {
                _.extend(DOM.document, Backbone.Events);
                libs.View = View;
                libs.Room_Chats_View = Room_Chats_View;
            });
            var config = Object.assign({}, Config.config["App/views/App_Index_view"], { url: url, res_id: 0 });
            root.app = new libs.View({}, config);
            var appmodel = root.app.model;
            appmodel.peers.add({ id: 7, supplier: true, name: "Bench" });
            var room = { chats: new libs.Room_Chats_View(null, appmodel), channel: null };
            appmodel.modules.room = room;
            room.chats.render(chatsSlot);
            room.chats.show();
            room.chats.el.chat_header.currentIndex = 1;
            appmodel.peers.get(7).set("select", true);
            root.chat = room.chats.publics.items[7];
        } else {
            socketio.connect(url).of("/7", function (authorise) { authorise("setAuthSocket", {}); });
            socketio.on("/7", "getMessageSR", function () {});
        }
        target = warmup;
        blast(warmup, 1);
    }
}
