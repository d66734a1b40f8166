import QtQuick 2.15
import QtTest 1.15
import SocketIO 1.0
import "qrc:/window.js" as DOM

// The script side's socket channel: Socket_Io_Model over the SocketIO 1.0 bridge, routed
// the way the root window routes messageIO, against the official socket.io server.
TestCase {
    id: test
    name: "SocketIOModule"

    property var socketModel: null
    property var models: ({})
    property var delivered: []

    SocketIO {
        id: socketio
        // Back within a few tenths of a second when the test server restarts.
        reconnectionDelay: 100
        reconnectionDelayMax: 400
        onMessageIO: {
            test.delivered.push(message);
            var model = test.models[message.nsp.substring(1)];
            if (model)
                model.trigger(message.data[0], message.data[1]);
        }
    }

    // A bridge with a small incoming limit of its own, on a connection of its own.
    property var boundedHeard: []
    property var boundedLeft: []
    SocketIO {
        id: bounded
        maxIncomingBytes: 100000
        onMessageIO: test.boundedHeard.push(message)
        onNamespaceLeft: test.boundedLeft.push(nsp)
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.socketio = socketio;
        DOM.window.require(["socket.io"], function (Socket_Io_Model) { test.socketModel = Socket_Io_Model; });
        verify(test.socketModel, "the module loads from the resources");
    }

    function serverEntries(type, nsp) {
        return JSON.parse(testServer.entriesJson(type || "", nsp || ""));
    }

    function peer(id, sid) {
        var model = new test.socketModel({ id: id, url: testServer.url(), "connect.sid": sid, supplier: false });
        test.models[id] = model;
        return model;
    }

    function test_model_members() {
        var m = new test.socketModel();
        compare(m.TAG, "Socket_Io_Model");
        compare(m.ws, null);
        compare(m.get("id"), null);
        compare(m.get("url"), null);
        verify(m.has("connect.sid") === false);
        verify(typeof socketio.connect(testServer.url()).of === "function");
    }

    function test_two_peers_one_connection() {
        var started = Date.now();
        var a = peer("7", "sid-7"), b = peer("8", "sid-8");
        a.connect("ignored", { secure: true });
        b.connect(testServer.url(), {});
        tryVerify(function () { return serverEntries("join", "/7").length === 1 && serverEntries("join", "/8").length === 1; }, 5000);
        compare(serverEntries("event", "/7").length, 0, "setAuthSocket waits a second");
        tryVerify(function () { return serverEntries("event", "/8").length === 1; }, 5000);
        tryVerify(function () { return serverEntries("event", "/7").length === 1; }, 5000);
        verify(Date.now() - started >= 900);
        var joins = serverEntries("join");
        compare(joins[joins.length - 1].conn, joins[joins.length - 2].conn, "one connection");
        var e7 = serverEntries("event", "/7")[0], e8 = serverEntries("event", "/8")[0];
        compare(e7.event, "setAuthSocket");
        compare(e7.argsText, '[{"connect.sid":"sid-7"}]');
        compare(e8.argsText, '[{"connect.sid":"sid-8"}]');
    }

    function test_handler_once_with_context() {
        var m = peer("21", "s");
        var context = { name: "context" };
        var calls = [];
        var result = m.on("getMessageSR", function (event) { calls.push({ self: this, event: event }); }, context);
        verify(result === m, "on chains");
        m.connect();
        tryVerify(function () { return serverEntries("join", "/21").length === 1; }, 5000);
        testServer.command('{"cmd":"emit","nsp":"/21","event":"getMessageSR","args":[{"data":"hi","b":1,"a":2}]}');
        testServer.command('{"cmd":"emit","nsp":"/21","event":"getOther","args":[{"data":"no"}]}');
        tryVerify(function () { return calls.length === 1; }, 5000);
        wait(100);
        compare(calls.length, 1);
        verify(calls[0].self === context);
        compare(calls[0].event.data, "hi");
        compare(Object.keys(calls[0].event).join(","), "data,b,a");
        var last = delivered[delivered.length - 1];
        compare(last.nsp, "/21");
        compare(last.data[0], "getMessageSR");
    }

    function test_payloads_delivered_parsed_data() {
        return [
            { tag: "string", args: '["plain text"]', expected: "plain text" },
            { tag: "object", args: '[{"x":[1,{"y":null}]}]', expected: { x: [1, { y: null }] } },
            { tag: "number", args: '[5]', expected: { success: false, name: "getK", flag: 0 } },
            { tag: "array", args: '[[1]]', expected: { success: false, name: "getK", flag: 4 } }
        ];
    }
    function test_payloads_delivered_parsed(data) {
        var id = "p" + data.tag;
        var m = peer(id, "s");
        m.on("getK", function () {}, null);
        m.connect();
        tryVerify(function () { return serverEntries("join", "/" + id).length === 1; }, 5000);
        var before = delivered.length;
        testServer.command('{"cmd":"emit","nsp":"/' + id + '","event":"getK","args":' + data.args + '}');
        tryVerify(function () { return delivered.length === before + 1; }, 5000);
        compare(delivered[before].data[1], data.expected);
    }

    // What is emitted before the namespace is authorised waits for the authorisation.
    function test_emit_values() {
        var m = peer("30", "s");
        m.connect();
        m.emit("setHangupRSE");
        m.emit("setMessageES", { b: 1, a: "é\"", list: [true, null] });
        var cycle = {};
        cycle.self = cycle;
        m.emit("setCycle", cycle);
        m.emit("setAfter", { ok: 1 });
        tryVerify(function () { return serverEntries("event", "/30").length >= 5; }, 5000);
        var events = serverEntries("event", "/30");
        compare(events[0].event, "setAuthSocket");
        compare(events[1].event, "setHangupRSE");
        compare(events[1].argsText, "[null]");
        compare(events[2].argsText, '[{"b":1,"a":"é\\"","list":[true,null]}]');
        compare(events[3].event, "setCycle");
        compare(events[3].argsText, "[null]");
        compare(events[4].argsText, '[{"ok":1}]');
    }

    // A list goes out as one event per value, in order with single emits around it; a
    // value JSON cannot carry makes every value of that list go one by one, itself as null.
    function test_emit_each_in_order() {
        var m = peer("31", "s");
        m.connect();
        m.emit("setSeq", { n: 0 });
        m.emitEach("setSeq", [{ n: 1 }, { n: 2, a: "é\"" }, null]);
        m.emit("setSeq", { n: 3 });
        var cycle = {};
        cycle.self = cycle;
        m.emitEach("setSeq", [{ n: 4 }, cycle]);
        m.emitEach("setSeq", []);
        tryVerify(function () { return serverEntries("event", "/31").length >= 8; }, 5000);
        compare(eventsOn("/31"), ["setAuthSocket [{\"connect.sid\":\"s\"}]", "setSeq [{\"n\":0}]", "setSeq [{\"n\":1}]",
                                  "setSeq [{\"n\":2,\"a\":\"é\\\"\"}]", "setSeq [null]", "setSeq [{\"n\":3}]",
                                  "setSeq [{\"n\":4}]", "setSeq [null]"]);
    }

    // Without a join callback nobody authorises the namespace, so nothing is held.
    function test_plain_namespace_is_not_held() {
        socketio.connect(testServer.url()).of("/plain");
        socketio.emit("/plain", "setX", { a: 1 });
        tryVerify(function () { return serverEntries("event", "/plain").length === 1; }, 5000);
        compare(serverEntries("event", "/plain")[0].argsText, '[{"a":1}]');
    }

    function eventsOn(nsp) {
        return serverEntries("event", nsp).map(function (e) { return e.event + " " + e.argsText; });
    }

    // The server comes back with no memory of the namespace: it is joined and authorised
    // again a second later, and what was emitted meanwhile, while the connection was down
    // or between the join and its authorisation, follows the authorisation in order.
    function test_every_join_is_authorised_before_what_waited() {
        var m = peer("50", "sid-50");
        var left = [];
        var track = function (nsp) { if (nsp === "/50") left.push(nsp); };
        socketio.namespaceLeft.connect(track);
        m.connect();
        m.emit("setSeq", { n: 0 });
        tryVerify(function () { return eventsOn("/50").length === 2; }, 5000);
        compare(eventsOn("/50"), ['setAuthSocket [{"connect.sid":"sid-50"}]', 'setSeq [{"n":0}]']);
        testServer.kill();
        tryVerify(function () { return left.length === 1; }, 5000);
        m.emit("setSeq", { n: 1 });
        m.emit("setSeq", { n: 2 });
        verify(testServer.restart());
        tryVerify(function () { return serverEntries("join", "/50").length === 1; }, 5000);
        m.emit("setSeq", { n: 3 });
        tryVerify(function () { return eventsOn("/50").length === 4; }, 5000);
        compare(eventsOn("/50"), ['setAuthSocket [{"connect.sid":"sid-50"}]', 'setSeq [{"n":1}]',
                                  'setSeq [{"n":2}]', 'setSeq [{"n":3}]']);
        socketio.namespaceLeft.disconnect(track);
    }

    // Incoming events are weighed against the bridge's own limit, not the server's
    // maxPayload (1 MB): 10 MB arrive on the default limit; above a limit of 100 000 bytes
    // an event is dropped with a warning, and the connection stays.
    function test_big_events_data() {
        return [
            { tag: "10 MB, default limit", bridge: socketio, heard: delivered, left: [], nsp: "/big", size: 10 * 1000 * 1000, arrives: true },
            { tag: "under the bridge's limit", bridge: bounded, heard: boundedHeard, left: boundedLeft, nsp: "/b1", size: 90000, arrives: true },
            { tag: "over the bridge's limit", bridge: bounded, heard: boundedHeard, left: boundedLeft, nsp: "/b2", size: 150000, arrives: false }
        ];
    }
    function test_big_events(data) {
        data.bridge.connect(testServer.url()).of(data.nsp, function (authorise) { authorise("setAuthSocket", {}); });
        data.bridge.on(data.nsp, "getBig");
        tryVerify(function () { return serverEntries("event", data.nsp).length === 1; }, 5000, "joined and authorised");
        var before = data.heard.length;
        var big = new Array(data.size + 1).join("x");
        if (!data.arrives)
            ignoreWarning(new RegExp("^socket\\.io: incoming message of \\d+ bytes dropped, above the limit of 100000$"));
        testServer.command('{"cmd":"emit","nsp":"' + data.nsp + '","event":"getBig","args":["' + big + '"]}');
        testServer.command('{"cmd":"emit","nsp":"' + data.nsp + '","event":"getBig","args":["after"]}');
        tryVerify(function () { return data.heard.length > before && data.heard[data.heard.length - 1].data[1] === "after"; }, 20000);
        compare(data.heard.length - before, data.arrives ? 2 : 1);
        if (data.arrives)
            compare(data.heard[before].data[1].length, data.size);
        compare(data.left.length, 0, "the connection stayed");
        compare(serverEntries("join", data.nsp).length, 1);
    }

    function test_disconnect_leaves_one_namespace() {
        var keep = peer("41", "s"), gone = peer("42", "s");
        keep.on("getX", function () {}, null);
        keep.connect();
        gone.connect();
        tryVerify(function () { return serverEntries("join", "/42").length === 1 && serverEntries("join", "/41").length === 1; }, 5000);
        gone.disconnect();
        tryVerify(function () { return serverEntries("leave", "/42").length === 1; }, 5000);
        var before = delivered.length;
        testServer.command('{"cmd":"emit","nsp":"/41","event":"getX","args":["still"]}');
        tryVerify(function () { return delivered.length === before + 1; }, 5000);
        compare(serverEntries("leave", "/41").length, 0);
    }
}
