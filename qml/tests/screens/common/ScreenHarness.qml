import QtQuick 2.15
import QtQuick.Controls 2.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config
import "../../common/mediafiles.js" as MediaFiles

// What the main window gives the screens: the host bridge (settings in memory), the
// analytics and socket items, the page stack, and the root view over the reference server.
Item {
    id: harness
    anchors.fill: parent

    property var libs: ({})
    property var view: null
    property alias stackView: stackView
    property alias analytics: analytics
    property alias bridge: bridge

    QtObject {
        id: bridge
        property var settings: ({})
        signal callFromURL(string result)
        function getSetting(key) { return settings[key] === undefined ? "" : String(settings[key]); }
        function setSetting(key, value) { settings[key] = value; }
        function enumerateDevices() { return "[]"; }
        function getArguments() { return "Mirava"; }
        function setPhoto(item, name) { return ""; }
    }

    QtObject {
        id: analytics
        property var events: []
        function enable(json) {}
        function logEvent(name) { events.push(name); }
    }

    SocketIO {
        id: socketio
        onMessageIO: if (harness.view) harness.view.onMessageIO(message)
    }

    StackView { id: stackView; anchors.fill: parent }

    function setUp(window) {
        DOM.window.application = window;
        DOM.window.c_window = bridge;
        DOM.window.analytics = analytics;
        DOM.window.socketio = socketio;
        DOM.window.stackView = stackView;
        DOM.window.require(["underscore", "backbone", "App/views/App_Index_view"], function (_, Backbone, View) {
            libs._ = _;
            libs.Backbone = Backbone;
            libs.App_Index_View = View;
            _.extend(DOM.document, Backbone.Events);
        });
        return !!libs.App_Index_View;
    }

    function require(id) {
        var found = null;
        DOM.window.require([id], function (module) { found = module; });
        return found;
    }

    // The root view with its model; `render` subscribes it to the request failures.
    function newRoot(overrides) {
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"],
                                   { url: serverUrl, media_host: serverUrl, request_timeout: 5000, res_id: null },
                                   overrides || {});
        bridge.settings = { is_firsttime: "false" };
        var root = new libs.App_Index_View({}, config);
        harness.view = root;
        return root;
    }

    // A new program's start: onboarding, then the sign-in with the given credentials.
    function start(username, password, overrides) {
        var root = newRoot(overrides);
        bridge.settings = { is_firsttime: "false", username: username, password: password };
        root.render();
        return root.model;
    }

    // Everything the last program left on the stack goes, and so do its modules.
    function tearDown() {
        var appmodel = view && view.model;
        if (appmodel) {
            appmodel.peers.reset();
            libs._.each(libs._.values(appmodel.modules), function (module) {
                if (module.page && module.page.destroy)
                    module.page.destroy();
            });
            appmodel.modules = {};
            view.stopListening();
        }
        stackView.clear(StackView.Immediate);
        view = null;
    }

    // A plain request in the engine's network layer (which holds the session cookie).
    function request(method, path, body) {
        var answer = { status: 0, body: null, text: "" };
        var xhr = new XMLHttpRequest();
        xhr.onreadystatechange = function () {
            if (xhr.readyState !== XMLHttpRequest.DONE)
                return;
            answer.text = xhr.responseText;
            try { answer.body = JSON.parse(xhr.responseText); } catch (e) { answer.body = null; }
            answer.status = xhr.status || -1;
        };
        xhr.open(method, serverUrl + path);
        xhr.setRequestHeader("Accept", "application/json");
        xhr.setRequestHeader("X-Requested-With", "XMLHttpRequest");
        if (body !== undefined)
            xhr.setRequestHeader("Content-Type", "application/json");
        xhr.send(body === undefined ? undefined : JSON.stringify(body));
        return answer;
    }

    // A local file made of `head` (bytes) and `size` bytes in all.
    function localFile(head, size) {
        var bytes = new Uint8Array(size);
        for (var i = 0; i < size; ++i)
            bytes[i] = i < head.length ? head[i] : (i * 7) & 0xff;
        return writtenFile(bytes.buffer);
    }

    // Real files of `size` bytes, which the server's media checks accept.
    function pngFile(size) { return writtenFile(MediaFiles.png(size)); }
    function mp4File(size) { return writtenFile(MediaFiles.mp4(size)); }

    function writtenFile(buffer) {
        var stored = new DOM.File().write(buffer, "");
        return stored.path;
    }

    readonly property var pdfHead: [0x25, 0x50, 0x44, 0x46, 0x2d, 0x31, 0x2e, 0x34]
}
