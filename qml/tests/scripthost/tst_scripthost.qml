import QtQuick 2.15
import QtTest 1.15
import "qrc:/window.js" as DOM

TestCase {
    id: test
    name: "ScriptHost"

    property var libs: ({})
    property var view: null
    property var recorded: []

    QtObject {
        id: flags
        property bool fired: false
        property var failures: []
    }

    // The host bridge as the script host sees it: settings in memory.
    QtObject {
        id: bridge
        property var settings: ({})
        function getSetting(key) { return settings[key] === undefined ? "" : settings[key]; }
        function setSetting(key, value) { settings[key] = value; }
        function enumerateDevices() { return "[\n]\n"; }
    }

    QtObject {
        id: analytics
        property var events: []
        function logEvent(name) { events.push(name); }
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.analytics = analytics;
        DOM.window.require(["jquery", "underscore", "backbone"], function ($, _, Backbone) {
            libs.$ = $;
            libs._ = _;
            libs.Backbone = Backbone;
            _.extend(DOM.document, Backbone.Events);
        });
        verify(libs.Backbone, "libraries load synchronously");
    }

    function test_globals() {
        compare(DOM.window.self, DOM.window);
        compare(DOM.window.qt, true);
        verify(DOM.window.Zepto === libs.$);
        verify(DOM.window.$ === libs.$);
        var element = DOM.document.createElement("script");
        compare(element.tagName, "SCRIPT");
        element.setAttribute("data-x", "1");
        compare(element.getAttribute("data-x"), "1");
        DOM.window.setSetting("search", "");
        compare(DOM.window.getSetting("search"), "");
        compare(DOM.window.getSetting("never-written"), "");
    }

    function test_module_included_once() {
        var first = null, second = null;
        DOM.window.require(["Tests/Counter_Module"], function (m) { first = m; });
        DOM.window.require(["Tests/Counter_Module"], function (m) { second = m; });
        verify(first !== null && first === second);
        compare(DOM.window.counterLoads, 1);
    }

    function test_missing_module_reports_error() {
        var error = null, module = "untouched";
        DOM.window.require(["Tests/No_Such_Module"], function (m) { module = m; }, function (e) { error = e; });
        verify(error !== null, "error callback runs");
        compare(module, "untouched");
        DOM.window.require.undef("Tests/No_Such_Module");
    }

    function test_setTimeOut_is_asynchronous() {
        flags.fired = false;
        var timer = DOM.setTimeOut(function () { flags.fired = true; }, 0);
        verify(timer !== null);
        compare(flags.fired, false, "never synchronous");
        tryCompare(flags, "fired", true, 1000);
    }

    function test_underscore_delay_uses_engine_timers() {
        flags.fired = false;
        libs._.delay(function () { flags.fired = true; }, 10);
        compare(flags.fired, false);
        tryCompare(flags, "fired", true, 1000);
    }

    function test_underscore_bind_binds() {
        var target = { name: "target" };
        var bound = libs._.bind(function (a, b) { return [this.name, a, b]; }, target, 1);
        compare(bound(2), ["target", 1, 2]);
        var holder = { value: 5, read: function () { return this.value; } };
        libs._.bindAll(holder, "read");
        var read = holder.read;
        compare(read(), 5);
    }

    function test_formdata_dispositions() {
        var calls = [];
        var form = Object.create(DOM.FormData.prototype);
        form.item = { append: function (key, value, disposition) { calls.push([key, value, disposition]); } };
        var file = Object.create(DOM.File.prototype);
        file.path = "/tmp/picture.png";
        file.name = "picture.png";
        form.append("ufile", file);
        form.append("name", "image");
        compare(calls[0], ["ufile", "/tmp/picture.png", 'form-data; name="ufile"; filename="picture.png"']);
        compare(calls[1], ["name", "image", 'form-data; name="name"']);
    }

    function sinkEvents() {
        var answer = { list: null };
        var request = new XMLHttpRequest();
        request.onreadystatechange = function () {
            if (request.readyState === XMLHttpRequest.DONE)
                answer.list = JSON.parse(request.responseText);
        };
        request.open("GET", serverUrl + "/_sink/amplitude");
        request.send();
        tryVerify(function () { return answer.list !== null; }, 3000);
        return answer.list;
    }

    function test_logEvent_amplitude_only_with_a_signed_in_user() {
        var Backbone = libs.Backbone;
        var model = new Backbone.Model({ amplitude_url: serverUrl + "/2/httpapi", amplitude_api_key: "0123456789abcdef0123456789abcdef",
                                          os: "linux", ga_session_id: "3f1c2a34-0000-4000-8000-000000000001" });
        model.peers = new Backbone.Collection();
        test.view = { model: model };
        analytics.events = [];

        DOM.logEvent("page_view");
        compare(analytics.events, ["page_view"], "analytics hears every event");
        wait(300);
        compare(sinkEvents().length, 0, "no Amplitude post before sign-in");

        model.peers.add({ id: 21, supplier: true, country: "ES", city: "Madrid" });
        DOM.logEvent("Auth_Index_View_login");
        tryVerify(function () { return sinkEvents().length === 1; }, 3000);
        var posted = sinkEvents()[0];
        verify(posted.headers["content-type"].indexOf("application/json") === 0, posted.headers["content-type"]);
        compare(JSON.parse(posted.body), {
            api_key: "0123456789abcdef0123456789abcdef",
            events: [{ platform: "linux", device_id: "3f1c2a34-0000-4000-8000-000000000001", user_id: 21,
                       country: "ES", city: "Madrid", event_type: "Auth_Index_View_login" }]
        });
        compare(analytics.events, ["page_view", "Auth_Index_View_login"]);
        test.view = null;
    }

    function ajaxCase(url, timeout) {
        flags.failures = [];
        var order = [];
        var handler = function (data) { order.push("global"); flags.failures = data; };
        DOM.document.on("ajaxError", handler);
        libs.$.ajax({
            url: url,
            dataType: "json",
            timeout: timeout || 0,
            error: function (xhr, kind) { order.push("caller:" + kind); }
        });
        tryVerify(function () { return flags.failures.length === 3; }, 5000);
        DOM.document.off("ajaxError", handler);
        return order;
    }

    function test_ajaxError_kinds() {
        var order = ajaxCase(silentUrl + "/never", 300);
        compare(order, ["caller:timeout", "global"], "the caller's callback runs before the global event");
        compare(libs._.last(flags.failures), "timeout");

        order = ajaxCase("http://127.0.0.1:1/refused");
        compare(order, ["caller:abort", "global"]);
        compare(libs._.last(flags.failures), "abort");

        order = ajaxCase(serverUrl + "/no-such-path");
        compare(order, ["caller:error", "global"]);
        compare(libs._.last(flags.failures), "Not Found");
    }

    function test_request_layer_sends_json_with_both_headers() {
        silentServer.clear();
        var Model = libs.Backbone.Model.extend({ urlRoot: silentUrl + "/peers" });
        var failed = { kind: "" };
        new Model({ id: 7 }).save({ status: "online" }, {
            patch: true, timeout: 300,
            error: function (m, xhr, options) { failed.kind = options.textStatus || "failed"; }
        });
        tryVerify(function () { return failed.kind !== ""; }, 3000);
        var request = silentServer.received;
        verify(request.indexOf("PATCH /peers/7 HTTP/1.1") === 0, request);
        verify(/\r\nAccept: application\/json\r\n/i.test(request), request);
        verify(/\r\nX-Requested-With: XMLHttpRequest\r\n/i.test(request), request);
        verify(/\r\nContent-Type: application\/json/i.test(request), request);
        compare(request.substring(request.indexOf("\r\n\r\n") + 4), '{"status":"online"}');
    }
}
