import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config
import "Measure.js" as Measure

// The program's own home module, signed in as the sample viewer with res_id null, in a
// window like the program's.
ApplicationWindow {
    id: application
    width: 430
    height: 700
    visible: true

    property var view: null
    property var run: null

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
        function enable(json) {}
        function logEvent(name) {}
    }

    SocketIO { id: socketio }

    StackView { id: stackView; anchors.fill: parent }

    onFrameSwapped: if (run) run.frame()

    Component.onCompleted: {
        var window = DOM.window;
        window.c_window = bridge;
        window.socketio = socketio;
        window.analytics = analytics;
        window.stackView = stackView;
        window.application = application;
        window.require(["underscore", "backbone", "App/views/App_Index_view", "Home/collections/Home_Search_Collection"],
                       function (_, Backbone, App_Index_View, Results) {
            _.extend(DOM.document, Backbone.Events);
            var config = _.extend({}, Config.config["App/views/App_Index_view"],
                                  { url: serverUrl, media_host: serverUrl, res_id: null, amplitude_url: serverUrl + "/2/httpapi" });
            application.view = new App_Index_View({}, config);
            var appmodel = application.view.model;
            var results = null;
            // The memory before the first page is asked for, and the moment it is asked.
            var fetch = Results.prototype.fetch;
            Results.prototype.fetch = function () {
                if (!results) {
                    run.before();
                    run.requested();
                }
                results = this;
                return fetch.apply(this, arguments);
            };
            var grid = null;
            Measure.request("POST", serverUrl + "/auth", { username: "viewer", password: "viewer" }, function (status, text) {
                if (status !== 200)
                    return meter.fail("sign-in " + status);
                appmodel.peers.add(_.extend(JSON.parse(text), { supplier: true }));
                run = new Measure.Run(meter, null, function () { return results.length; },
                                      function () { appmodel.modules.home.shelf.next(); },
                                      function () { return results.loading; });
                var home = appmodel.getModule("Home");
                run.grid = home.shelf.el.grid;
            });
        });
    }
}
