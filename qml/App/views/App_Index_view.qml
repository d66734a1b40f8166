import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import Firebase 1.0
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config
import "qrc:/App/command_line.js" as CommandLine
import Access 1.0

ApplicationWindow {
    id: application
    visible: true
    width: 430
    height: 700
    minimumWidth: 430
    maximumWidth: 430
    minimumHeight: 700
    maximumHeight: 700
    flags: Qt.Window
    title: qsTrId("app.index.title")

    property var view: null
    property string help: CommandLine.help

    function focusCurrentPage() {
        var page = stackView.currentItem;
        if (!page)
            return;
        // Focus already inside the page (a field the page focused itself) stays where it is.
        for (var item = application.activeFocusItem; item; item = item.parent) {
            if (item === page)
                return;
        }
        page.forceActiveFocus();
    }

    function getArguments() {
        return CommandLine.parse(c_window.getArguments());
    }

    FirebaseAnalytics {
        id: analytics
        onEnabled: {
            var attributes = JSON.parse(result);
            c_window.setSetting("ga_session_id", attributes.ga_session_id);
        }
    }

    SocketIO {
        id: socketio
        onMessageIO: {
            if (application.view)
                application.view.onMessageIO(message);
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "#ffffff"
    }

    // New chat messages, spoken by screen readers (see `announce`).
    Announcer {
        id: announcer
        objectName: "announcer"
    }

    // Raises one event on the accessibility bus that screen readers speak.
    function announce(text) {
        announcer.say(text);
    }

    // The page on top takes the keyboard once it is in place, so that Tab starts in it
    // and its Escape works; pages that hold no focus of their own get it too.
    Connections {
        target: stackView
        function onBusyChanged() { if (!stackView.busy) application.focusCurrentPage(); }
        function onCurrentItemChanged() { if (!stackView.busy) application.focusCurrentPage(); }
    }

    StackView {
        id: stackView
        anchors.fill: parent
        // Once the stack is at rest, the log says which page is on top and where it lies:
        // a page left off the window reads as a black screen, not as the page.
        function reportTop() {
            if (busy)
                return;
            var page = currentItem;
            var tag = page && page.view && page.view.TAG ? page.view.TAG : "no page";
            console.log("App_Index_View.stack: " + tag + " on top at x " + (page ? Math.round(page.x) : 0));
        }
        onBusyChanged: Qt.callLater(reportTop)
        onCurrentItemChanged: Qt.callLater(reportTop)
        Rectangle {
            anchors.fill: parent
            color: "#000000"
            z: -1
        }
    }

    Connections {
        target: c_window
        function onCallFromURL(result) {
            if (application.view)
                application.view.onCallFromURL(result);
            else
                application.earlyAddresses.push(result);
        }
    }

    // The modules take their pages down before the window goes.
    Connections {
        target: Qt.application
        function onAboutToQuit() {
            if (application.view)
                application.view.teardown();
        }
    }

    // The first frame shows the bare window; the script layer and every module load right
    // after it, in their usual order. A window that is never exposed (started minimised)
    // gets its script layer after a short wait all the same.
    property bool scriptLayerStarted: false
    property var earlyAddresses: []

    Connections {
        target: application
        enabled: !application.scriptLayerStarted
        function onAfterAnimating() { Qt.callLater(application.startScriptLayer); }
    }

    Timer {
        interval: 500
        running: !application.scriptLayerStarted
        onTriggered: application.startScriptLayer()
    }

    function startScriptLayer() {
        if (scriptLayerStarted)
            return;
        scriptLayerStarted = true;
        var window = DOM.window;
        window.c_window = c_window;
        window.socketio = socketio;
        window.analytics = analytics;
        window.stackView = stackView;
        window.application = application;

        window.require.config({ config: Config.config });
        window.require(["jquery", "underscore", "backbone", "App/views/App_Index_view"],
                       function ($, _, Backbone, App_Index_View) {
            _.extend(DOM.document, Backbone.Events);
            var config = _.extend({}, Config.config["App/views/App_Index_view"], getArguments());
            socketio.reconnectionDelay = Number(config.socket_reconnection_delay);
            socketio.reconnectionDelayMax = Number(config.socket_reconnection_delay_max);
            socketio.maxIncomingBytes = Number(config.socket_max_incoming_bytes);
            application.view = new App_Index_View({}, config);
            application.view.model.set("ga_session_id", c_window.getSetting("ga_session_id"));
            application.view.render();
            // Addresses handed over while the script layer was loading.
            var addresses = application.earlyAddresses;
            application.earlyAddresses = [];
            addresses.forEach(function (url) { application.view.onCallFromURL(url); });
        }, function (error) {
            console.log("App_Index_view: Error: " + error);
        });
    }
}
