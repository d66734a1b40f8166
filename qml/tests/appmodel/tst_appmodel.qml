import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config

// The application model against the reference server: module registry, translations,
// peer list rules, first-run flag, sign-in and sign-out.
TestCase {
    id: test
    name: "AppModel"
    width: 430
    height: 700
    when: windowShown

    property var view: null
    property var libs: ({})
    property var leftNamespaces: []

    FakeBridge { id: bridge }

    QtObject {
        id: analytics
        property var events: []
        function enable(json) {}
        function logEvent(name) { events.push(name); }
    }

    SocketIO {
        id: socketio
        onMessageIO: if (test.view) test.view.onMessageIO(message)
    }

    StackView { id: stackView; anchors.fill: parent }

    function newAppModel(overrides) {
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"],
                                   { url: serverUrl, media_host: serverUrl, request_timeout: 5000,
                                     amplitude_url: serverUrl + "/2/httpapi", res_id: 0 }, overrides || {});
        var root = new libs.App_Index_View({}, config);
        test.view = root;
        return root.model;
    }

    function signIn(appmodel, username, password) {
        var auth = appmodel.getModule("Auth");
        auth.model.set({ username: username, password: password });
        auth.login();
        return auth;
    }

    function initTestCase() {
        DOM.window.application = test;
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
        verify(libs.App_Index_View, "root view loads");
        // Every namespace the script layer leaves, for the sign-out check.
        var disconnect = socketio.disconnect;
        DOM.window.socketio = {
            connect: function (url) { return socketio.connect(url); },
            emit: function (nsp, event, data) { return socketio.emit(nsp, event, data); },
            on: function (nsp, event, callback) { return socketio.on(nsp, event, callback); },
            disconnect: function (nsp) { test.leftNamespaces.push(nsp); return socketio.disconnect(nsp); }
        };
    }

    function test_registry() {
        var appmodel = newAppModel();
        var announced = [];
        appmodel.on("setModule:Flaky", function (instance) { announced.push(instance); });
        var error = "";
        try { appmodel.getModule("Flaky"); } catch (e) { error = String(e); }
        verify(error.indexOf("App_Base_Model.getModule: ") === 0, error);
        verify(!appmodel.modules.flaky, "a failed load registers nothing");

        var first = appmodel.getModule("Flaky");
        verify(first, "retried and returned synchronously");
        compare(appmodel.modules.flaky, first);
        compare(announced.length, 1);
        var called = null;
        var second = appmodel.getModule({ module: "Flaky" }, function (instance) { called = instance; });
        verify(second === first && called === first, "one instance");
        compare(DOM.window.flakyRenders, 1, "render runs once");

        first.destroy();
        var third = appmodel.getModule("Flaky");
        verify(third !== first, "a destroyed module is created anew");
        compare(DOM.window.flakyRenders, 2);
        third.destroy();
    }

    function test_translation() {
        var appmodel = newAppModel();
        var page = { data_i18n: { "auth.index.login": "Logging in" } };
        compare(appmodel.t("auth.index.login", page), "Logging in");
        compare(appmodel.t("auth.index.other", page), "auth.index.other");
        compare(appmodel.t("auth.index.login"), "auth.index.login");
    }

    function test_onboarding_flag_data() {
        return [
            { tag: "missing", value: undefined, first: true },
            { tag: "empty", value: "", first: true },
            { tag: "true", value: "true", first: true },
            { tag: "TRUE", value: "TRUE", first: false },
            { tag: "false", value: "false", first: false }
        ];
    }

    function test_onboarding_flag(data) {
        bridge.settings = data.value === undefined ? {} : { is_firsttime: data.value };
        var Model = null;
        DOM.window.require(["Onboarding/models/Onboarding_Record_Model"], function (M) { Model = M; });
        var record = new Model();
        compare(record.get("is_firsttime") === "true", data.first);
        record.save({ is_firsttime: "false" });
        compare(bridge.settings.is_firsttime, "false");
    }

    function test_peer_lookups() {
        var appmodel = newAppModel();
        var auth = signIn(appmodel, "viewer", "viewer");
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 5000);
        var asked = [];
        var none = appmodel.peers.getModel({ username: "nobody" }, function (error, peer) { asked.push([error, peer]); });
        compare(asked, [[true, null]], "no id: answered at once, nothing loaded");
        compare(none, null);

        var results = [];
        appmodel.peers.getModel({ id: 7 }, function (error, peer) { results.push(peer); });
        appmodel.peers.getModel({ id: 7 }, function (error, peer) { results.push(peer); });
        tryCompare(results, "length", 2, 5000);
        verify(results[0] && results[0] === results[1], "overlapping lookups share the listed record");
        compare(appmodel.peers.where({ id: 7 }).length, 1);
        verify(results[0].connection, "an added peer is connected");
        appmodel.peers.reset();
        auth.destroy();
    }

    // The lists' index by id and cid behaves as the model library's own: numbers and their
    // texts are one id, a record is found by itself, its cid and its attributes, a changed
    // id moves it, a removed record is gone.
    function test_list_index() {
        var List, Record;
        DOM.window.require(["App/collections/App_Base_Collection", "App/models/App_Base_Record"],
                           function (L, R) { List = L; Record = R; });
        var list = new List([], {});
        list.model = Record;
        var first = list.add({ id: 5, name: "five" });
        var second = list.add({ name: "new" });
        var lookups = [[5, first], ["5", first], [{ id: 5 }, first], [first, first], [first.cid, first],
                       [second.cid, second], [second, second], [6, undefined], [null, undefined], [{}, undefined]];
        lookups.forEach(function (lookup, i) { verify(list.get(lookup[0]) === lookup[1], "lookup " + i); });
        first.set("id", 9);
        verify(list.get(5) === undefined, "the old id is let go");
        verify(list.get(9) === first, "the new id finds the record");
        verify(list.findByAttributes({ name: "five" }) === first);
        list.remove(first);
        verify(list.get(9) === undefined && list.get(first.cid) === undefined, "a removed record is gone");
        verify(first.collection === undefined, "and no longer points at the list");
        list.reset([{ id: 1 }]);
        verify(list.get(second.cid) === undefined && list.get(1), "a reset starts a new index");
    }

    function serverGet(path) {
        var answer = { status: 0, body: null };
        var request = new XMLHttpRequest();
        request.onreadystatechange = function () {
            if (request.readyState !== XMLHttpRequest.DONE)
                return;
            answer.body = request.responseText ? JSON.parse(request.responseText) : null;
            answer.status = request.status;
        };
        request.open("GET", serverUrl + path);
        request.setRequestHeader("Accept", "application/json");
        request.send();
        tryVerify(function () { return answer.status !== 0; }, 5000);
        return answer;
    }

    function test_own_status_reaches_the_server() {
        var appmodel = newAppModel();
        var auth = signIn(appmodel, "viewer", "viewer");
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 5000);
        var own = appmodel.peers.getSupplier();
        tryVerify(function () { return serverGet("/peers/" + own.id).body.status === "online"; }, 5000,
                  "connecting the own record PATCHes its status");
        own.set("status", "stream");
        tryVerify(function () { return serverGet("/peers/" + own.id).body.status === "stream"; }, 5000);
        appmodel.peers.reset();
        auth.destroy();
    }

    function test_message_for_an_unknown_peer_loads_it_first() {
        var appmodel = newAppModel();
        var auth = signIn(appmodel, "viewer", "viewer");
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 5000);
        verify(!appmodel.peers.get(7));
        test.view.onMessageIO({ nsp: "/7", data: ["getMessageSR", { data: { id: 900, body: "hello", res_id: 41, author_id: 7 } }] });
        tryVerify(function () { return appmodel.peers.get(7); }, 5000, "the peer is fetched and added");
        var channel = appmodel.peers.get(7);
        tryCompare(channel.messages, "length", 1, 2000);
        compare(channel.messages.get(900).get("body"), "hello");
        test.view.onMessageIO({ nsp: "/7", data: ["getMessageSR", { data: [{ id: 900, body: "edited", res_id: 41, author_id: 7 }, { id: 901, res_id: 7, author_id: 41 }] }] });
        compare(channel.messages.length, 2, "merged by id");
        compare(channel.messages.get(900).get("body"), "edited");
        test.view.onMessageIO({ nsp: "/999999", data: ["getMessageSR", { data: { id: 1 } }] });
        test.view.onMessageIO({ nsp: 7, data: null });
        verify(appmodel.peers.pending["999999"], "the unknown peer is asked for");
        tryVerify(function () { return !appmodel.peers.pending["999999"]; }, 5000, "the server answers");
        verify(!appmodel.peers.get(999999), "an unknown id is dropped");
        appmodel.peers.reset();
        auth.destroy();
    }

    function test_selection() {
        var appmodel = newAppModel();
        appmodel.peers.add([{ id: 101 }, { id: 102 }, { id: 103 }]);
        var events = [];
        appmodel.peers.each(function (peer) {
            peer.on("select", function () { events.push("select:" + peer.id); });
            peer.on("unselect", function () { events.push("unselect:" + peer.id); });
            peer.on("change:select", function () { events.push("change:" + peer.id); });
        });
        appmodel.peers.get(101).set("select", true);
        events.length = 0;
        appmodel.peers.get(102).set("select", true);
        compare(events, ["change:102", "unselect:101", "select:102"]);
        compare(appmodel.peers.get(101).get("select"), false);
        appmodel.peers.reset();
    }

    function test_sign_in_refused() {
        bridge.settings = { username: "viewer", password: "stored" };
        var appmodel = newAppModel();
        var auth = signIn(appmodel, "viewer", "wrong-password");
        tryVerify(function () { return !auth.page.progress.visible; }, 5000);
        verify(!appmodel.peers.hasSupplier(), "no own record after a refusal");
        compare(bridge.settings.password, "stored", "refused credentials are not stored");
        compare(stackView.currentItem, auth.page, "the sign-in page stays");
        auth.destroy();
    }

    function test_sign_in_and_out() {
        var appmodel = newAppModel();
        var added = [];
        appmodel.peers.on("on.add.supplier", function (peer) { added.push(peer); });
        var auth = signIn(appmodel, "viewer", "viewer");
        tryCompare(added, "length", 1, 5000);
        var own = appmodel.peers.getSupplier();
        verify(own.get("connect.sid"), "the session id arrived");
        compare(own.get("status"), "online", "connecting the own record sets it online");
        verify(own.connection && own.connection.socket, "its namespace is joined");
        compare(bridge.settings.username, "viewer");
        verify(appmodel.modules.home && appmodel.modules.dialer && appmodel.modules.publicities,
               "Publicities, Home and Dialer open after sign-in");
        // The model hands the event logger the signed-in user: events reach Amplitude as them.
        var sunk = serverGet("/_sink/amplitude").body.length;
        DOM.logEvent("AppModel_signed_in");
        tryVerify(function () { return serverGet("/_sink/amplitude").body.length > sunk; }, 5000);
        var event = JSON.parse(libs._.last(serverGet("/_sink/amplitude").body).body).events[0];
        compare(event.event_type, "AppModel_signed_in");
        compare(event.user_id, own.get("id"));
        compare(event.device_id, appmodel.get("ga_session_id"));

        appmodel.peers.getModel({ id: 7 });
        tryVerify(function () { return appmodel.peers.get(7); }, 5000);
        var joined = appmodel.peers.pluck("id").map(function (id) { return "/" + id; }).sort();

        test.leftNamespaces = [];
        var signedOut = false;
        auth.on("signedOut", function () { signedOut = true; });
        appmodel.modules.home.destroy();
        auth.logout();
        tryVerify(function () { return signedOut; }, 5000);
        compare(appmodel.peers.length, 0);
        compare(test.leftNamespaces.slice().sort(), joined, "every dropped peer left its namespace");
        compare(bridge.settings.username, "");
        compare(bridge.settings.password, "");
        compare(auth.model.get("supplier"), true, "the record is ready for the next sign-in");
        compare(stackView.currentItem, auth.page);
        auth.destroy();
    }
}
