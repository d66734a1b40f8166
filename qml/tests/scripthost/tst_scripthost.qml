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

    // Every request arms a time-out: a burst of timers costs one engine timer item, and they
    // run by due time, those due together in the order they were set.
    function test_many_timers_share_one_item_and_keep_their_order() {
        wait(0);
        var host = DOM.global;
        var before = liveTimers();
        var ran = [];
        var handles = [];
        for (var i = 0; i < 40; ++i)
            handles.push(host.setTimeout(ran.push.bind(ran, "due " + (i % 2 ? 2 : 1) + "." + i), i % 2 ? 2 * timerDelay : timerDelay));
        host.setTimeout(ran.push.bind(ran, "first"), 0);
        host.clearTimeout(handles[4]);
        verify(liveTimers() <= before + 1, "one timer item for the burst");
        tryVerify(function () { return ran.length === 40; }, 3000, "every uncleared timer runs");
        var expected = ["first"];
        for (var even = 0; even < 40; even += 2)
            if (even !== 4)
                expected.push("due 1." + even);
        for (var odd = 1; odd < 40; odd += 2)
            expected.push("due 2." + odd);
        compare(ran, expected);
        tryVerify(function () { return liveTimers() === before; }, 3000, "the item goes with the last timer");
    }

    function test_underscore_delay_uses_engine_timers() {
        flags.fired = false;
        libs._.delay(function () { flags.fired = true; }, 10);
        compare(flags.fired, false);
        tryCompare(flags, "fired", true, 1000);
    }

    // Cleared timers. Each case arms timers of `timerDelay` ms through the browser names the modules
    // call, and is settled once its last clear or callback has happened; a marker timer armed
    // after that, due well after anything the case armed, ends it. `later` runs once the
    // case's items are gone.
    readonly property int timerDelay: 20

    function liveTimers() { return probe.liveChildren(test, "QQmlTimer"); }

    function test_cleared_timers_never_run_data() {
        var host = DOM.global;
        return [
            { tag: "cleared before it is due", expected: [],
              arm: function (state) {
                  host.clearTimeout(host.setTimeout(function () { state.ran.push("cleared"); }, timerDelay));
                  state.settled = true;
              } },
            { tag: "two timeouts due together, the first clears the other", expected: ["first"],
              arm: function (state) {
                  // Whichever runs first clears the other, so the order they run in does not matter.
                  var timers = [];
                  var run = function (other) {
                      state.ran.push(state.ran.length ? "second" : "first");
                      host.clearTimeout(timers[other]);
                      state.settled = true;
                  };
                  timers.push(host.setTimeout(function () { run(1); }, timerDelay));
                  timers.push(host.setTimeout(function () { run(0); }, timerDelay));
              } },
            { tag: "two intervals due together, the first tick clears both", expected: ["first"],
              arm: function (state) {
                  var timers = [];
                  var tick = function () {
                      state.ran.push(state.ran.length ? "second" : "first");
                      host.clearInterval(timers[0]);
                      host.clearInterval(timers[1]);
                      state.settled = true;
                  };
                  timers.push(host.setInterval(tick, timerDelay));
                  timers.push(host.setInterval(tick, timerDelay));
              } },
            { tag: "an interval cleared by a timeout between two ticks", expected: ["tick"],
              arm: function (state) {
                  var cleared = false;
                  var interval = host.setInterval(function () {
                      // Ticks before the clear are the browser's own business; none after it.
                      if (cleared)
                          state.ran.push("tick after the clear");
                      else if (!state.ran.length)
                          state.ran.push("tick");
                      host.setTimeout(function () {
                          host.clearInterval(interval);
                          cleared = state.settled = true;
                      }, 0);
                  }, timerDelay);
              } },
            { tag: "clearInterval inside its own callback", expected: ["tick", "tick"],
              arm: function (state) {
                  var interval = host.setInterval(function () {
                      state.ran.push("tick");
                      if (state.ran.length === 2) {
                          host.clearInterval(interval);
                          state.settled = true;
                      }
                  }, timerDelay);
              } },
            { tag: "clearTimeout inside its own callback, and again after", expected: ["ran"],
              arm: function (state) {
                  var timer = host.setTimeout(function () {
                      state.ran.push("ran");
                      host.clearTimeout(timer);
                      state.settled = true;
                  }, timerDelay);
                  state.later = function () { host.clearTimeout(timer); };
              } },
            { tag: "clearing what is no timer", expected: [],
              arm: function (state) {
                  host.clearTimeout(null);
                  host.clearTimeout(undefined);
                  host.clearInterval(42);
                  host.clearTimeout({});
                  state.settled = true;
              } },
            { tag: "a timeout that throws", expected: ["threw"],
              warnings: [/^window\.setTimeout: Error: .*timeout failed/],
              arm: function (state) {
                  host.setTimeout(function () {
                      state.ran.push("threw");
                      state.settled = true;
                      throw new Error("timeout failed");
                  }, timerDelay);
              } },
            { tag: "an interval that throws keeps running", expected: ["tick 1", "tick 2", "tick 3"],
              warnings: [/^window\.setInterval: Error: .*tick 1/, /^window\.setInterval: Error: .*tick 2/,
                         /^window\.setInterval: Error: .*tick 3/],
              arm: function (state) {
                  var interval = host.setInterval(function () {
                      var name = "tick " + (state.ran.length + 1);
                      state.ran.push(name);
                      if (state.ran.length === 3) {
                          host.clearInterval(interval);
                          state.settled = true;
                      }
                      throw new Error(name);
                  }, timerDelay);
              } }
        ];
    }

    function test_cleared_timers_never_run(data) {
        wait(0); // lets the items that earlier cases destroyed go
        var before = liveTimers();
        (data.warnings || []).forEach(function (pattern) { ignoreWarning(pattern); });
        var state = { ran: [], settled: false, ended: false, later: null };
        data.arm(state);
        tryVerify(function () { return state.settled; }, 3000, "the case settles");
        DOM.global.setTimeout(function () { state.ended = true; }, 3 * timerDelay);
        tryVerify(function () { return state.ended; }, 3000, "the marker timer runs");
        if (state.later) {
            wait(0);
            state.later();
        }
        compare(state.ran, data.expected);
        tryVerify(function () { return liveTimers() === before; }, 3000, "no timer item is left behind");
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

    // Real uploads through the Fields items: what arrives, and that the outcome reaches
    // the caller.
    function upload(form, status) {
        var outcome = { done: false, failed: false, status: -1 };
        if (status)
            receiver.queueStatus(status);
        form.submit(receiver.url + "/attachment", "POST", {
            success: function () { outcome.done = true; },
            error: function (code) { outcome.failed = true; outcome.status = code; }
        });
        tryVerify(function () { return outcome.done || outcome.failed; }, 5000);
        return outcome;
    }

    function test_formdata_parts_and_outcomes() {
        var picture = new DOM.File();
        var written = picture.write("picture bytes", "");
        verify(written.exists, "stored");
        picture.read(written.path);
        compare(picture.path, written.path);

        var before = receiver.count;
        var form = new DOM.FormData();
        form.append("ufile", picture);
        form.append("name", "image");
        var sent = upload(form);
        verify(sent.done && !sent.failed);
        var parts = receiver.partsAt(before);
        compare(parts.length, 2);
        compare(parts[0].disposition, 'form-data; name="ufile"; filename="' + picture.name + '"');
        compare(parts[0].body, "picture bytes");
        compare(parts[1].disposition, 'form-data; name="name"');
        compare(parts[1].body, "image");

        var refused = new DOM.FormData();
        refused.append("name", "image");
        var failed = upload(refused, 500);
        verify(failed.failed && !failed.done, "a 500 is a failure");
        compare(failed.status, 500);
        var again = { status: -1 };
        refused.submit(receiver.url + "/attachment", "POST", { error: function (code) { again.status = code; } });
        compare(again.status, 0, "a form is sent once; a second submit fails at once");
    }

    function test_file_and_form_items_are_freed() {
        var rounds = 5;
        for (var i = 0; i < rounds; ++i) {
            var file = new DOM.File();
            var stored = file.write("round " + i, "");
            file.read(stored.path);
            var form = new DOM.FormData();
            form.append("ufile", file);
            upload(form, i % 2 ? 500 : 0);
        }
        tryVerify(function () { return probe.liveChildren(test, "FieldsFormData") === 0; }, 3000,
                  "no FormData item outlives its upload");
        compare(probe.liveChildren(test, "FieldsFile"), 0, "no File item outlives its read or write");
    }

    function withModule(id) {
        var loaded = null;
        DOM.window.require([id], function (M) { loaded = M; });
        verify(loaded, id);
        return loaded;
    }

    function fakeAppModel(tz) {
        var Backbone = libs.Backbone;
        var own = new Backbone.Model({ id: 21, supplier: true, tz: tz });
        return {
            url: function () { return receiver.url; },
            peers: { getSupplier: function () { return own; } }
        };
    }

    function test_chat_dates_are_local_on_every_set() {
        var Collection = withModule("App/collections/Chat_Message_Collection");
        var appmodel = fakeAppModel("Europe/Madrid");
        var messages = new Collection([], { appmodel: appmodel, peer: new libs.Backbone.Model({ id: 7 }) });
        messages.addMessages({ id: 900, body: "hello", date: "2024-01-02 15:04:00" });
        compare(messages.get(900).get("date"), "2024-01-02 16:04 PM", "at creation");
        messages.addMessages([{ id: 900, body: "edited", date: "2024-01-02 15:05:00" }, { id: 901 }]);
        compare(messages.get(900).get("body"), "edited");
        compare(messages.get(900).get("date"), "2024-01-02 16:05 PM", "on a merge by id");
        compare(messages.get(901).get("date"), null, "no date stays null");
        messages.get(900).set("date", "2024-07-02 15:05:00");
        compare(messages.get(900).get("date"), "2024-07-02 17:05 PM", "on a plain set (summer time)");
        var message = messages.get(900);
        message.set(message.toJSON());
        compare(message.get("date"), "2024-07-02 17:05 PM", "its own local text is not converted twice");
    }

    function test_publicity_download_outcomes_data() {
        return [
            { tag: "stored", lookup: 200, download: 200, loaded: true },
            { tag: "download refused", lookup: 200, download: 404, loaded: false },
            { tag: "download server error", lookup: 200, download: 503, loaded: false },
            { tag: "no attachment", lookup: 404, download: 0, loaded: false }
        ];
    }

    function test_publicity_download_outcomes(data) {
        var Publicity = withModule("App/models/App_Publicity_Model");
        var item = new Publicity({ id: 4, partner: 7 }, { appmodel: fakeAppModel("UTC") });
        receiver.setResponseBody('{"id":55,"name":"publicity.4"}');
        receiver.queueStatus(data.lookup);
        if (data.download)
            receiver.queueStatus(data.download);
        var outcome = { loaded: null, failed: null, calls: 0 };
        var before = receiver.count;
        var loadIt = function () {
            item.load(function (loaded) { outcome.loaded = loaded; ++outcome.calls; },
                      function (failed, reason) { outcome.failed = reason; ++outcome.calls; });
        };
        loadIt();
        loadIt(); // while the first runs: no second download, no second answer
        tryVerify(function () { return outcome.loaded !== null || outcome.failed !== null; }, 5000,
                  "every load ends in one of its callbacks");
        compare(outcome.calls, 1);
        compare(receiver.count - before, data.download ? 2 : 1);
        compare(outcome.loaded !== null, data.loaded);
        compare(outcome.failed !== null, !data.loaded);
        if (data.loaded) {
            verify(item.source.indexOf("file:") === 0, item.source);
            compare(item.get("path"), item.source);
            var again = null;
            item.load(function (loaded) { again = loaded; });
            compare(again, item, "a loaded item answers at once");
            compare(receiver.count - before, 2, "without a request");
        } else {
            compare(item.source, null, "nothing is kept as the media");
            compare(item.get("path"), "");
            // A later load tries again and can succeed.
            receiver.queueStatus(200);
            if (item.attachment.isNew())
                receiver.queueStatus(200);
            var retried = { loaded: null };
            item.load(function (loaded) { retried.loaded = loaded; });
            tryVerify(function () { return retried.loaded !== null; }, 5000);
            verify(item.source.indexOf("file:") === 0);
        }
        receiver.setResponseBody("ok");
    }

    function test_bridge_forwarders_that_the_bridge_lacks() {
        compare(DOM.window.getPhoto(null, "x"), "", "no photos are kept");
        compare(DOM.window.open("file:///etc/passwd"), null, "only web addresses open");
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
        var context = { api_key: "0123456789abcdef0123456789abcdef", url: serverUrl + "/2/httpapi", platform: "linux",
                        device_id: "3f1c2a34-0000-4000-8000-000000000001", user: null };
        DOM.window.setEventContext(context);
        analytics.events = [];
        var before = sinkEvents().length;

        DOM.logEvent("page_view");
        compare(analytics.events, ["page_view"], "analytics hears every event");

        context.user = { id: 21, country: "ES", city: "Madrid" };
        DOM.window.setEventContext(context);
        DOM.logEvent("Auth_Index_View_login");
        tryVerify(function () { return sinkEvents().length >= before + 1; }, 3000);
        var events = sinkEvents().slice(before);
        compare(events.length, 1, "no Amplitude post before sign-in");
        var posted = events[0];
        verify(posted.headers["content-type"].indexOf("application/json") === 0, posted.headers["content-type"]);
        compare(JSON.parse(posted.body), {
            api_key: "0123456789abcdef0123456789abcdef",
            events: [{ platform: "linux", device_id: "3f1c2a34-0000-4000-8000-000000000001", user_id: 21,
                       country: "ES", city: "Madrid", event_type: "Auth_Index_View_login" }]
        });
        compare(analytics.events, ["page_view", "Auth_Index_View_login"]);
        DOM.window.setEventContext(null);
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
