import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SocketIO 1.0
import Router 1.0 as Router
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config

// The chats panel and the reactions layer against the reference server, signed in as
// `streamer` (peer 7); a second real socket.io client is `viewer` (peer 41), in the same
// room. The views are made as the Room makes them: with the application model, the
// channel's record selected, and the Room registered as "room".
TestCase {
    id: test
    name: "Chat"
    width: 430
    height: 700
    when: windowShown
    visible: true

    property var view: null
    property var libs: ({})
    property var sent: []
    property var viewer: ({ id: 41, sid: "" })
    property var viewerHeard: []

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

    SocketIO {
        id: socketio
        // Until the user's own record is in, an event for peer 7 would load it as a stranger.
        onMessageIO: if (test.view && test.view.model.peers.hasSupplier()) test.view.onMessageIO(message)
    }

    // The other user of the room.
    Router.SocketIO {
        id: viewerSocket
        onSocketMessage: {
            var payload = null;
            try { payload = JSON.parse(message); } catch (e) { payload = message; }
            test.viewerHeard.push({ nsp: nsp, event: name, payload: payload });
        }
    }

    StackView { id: stackView; anchors.fill: parent }

    // Where the Room puts the panel: the lower half of the page.
    Item {
        id: roomPage
        anchors.fill: parent
        Item { id: mainArea; anchors.fill: parent }
        Item {
            id: chatsSlot
            anchors.top: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 67
        }
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.analytics = analytics;
        DOM.window.stackView = stackView;
        DOM.window.require(["underscore", "backbone", "App/views/App_Index_view", "Room/views/Room_Chats_View",
                            "Room/views/Channel_Animations_View", "Room/views/Channel_Animation_List",
                            "Room/views/Channel_Animation_Photo", "Room/models/Channel_Animation_Like"],
        function (_, Backbone, View, Room_Chats_View, Channel_Animations_View, List, Photo, Like) {
            libs._ = _;
            libs.App_Index_View = View;
            libs.Room_Chats_View = Room_Chats_View;
            libs.Channel_Animations_View = Channel_Animations_View;
            libs.List = List;
            libs.Photo = Photo;
            libs.Like = Like;
            _.extend(DOM.document, Backbone.Events);
        });
        verify(libs.Room_Chats_View && libs.Channel_Animations_View, "the views load");
        DOM.window.socketio = {
            connect: function (url) { return socketio.connect(url); },
            emit: function (nsp, event, data) { test.sent.push({ nsp: nsp, event: event, data: data }); return socketio.emit(nsp, event, data); },
            emitEach: function (nsp, event, list) {
                list.forEach(function (data) { test.sent.push({ nsp: nsp, event: event, data: data }); });
                return socketio.emitEach(nsp, event, list);
            },
            on: function (nsp, event, callback) { return socketio.on(nsp, event, callback); },
            disconnect: function (nsp) { return socketio.disconnect(nsp); }
        };
        // The viewer signs in first: the engine's cookie jar then ends with the streamer's.
        var answer = post("/auth", { username: "viewer", password: "viewer" });
        compare(answer.status, 200, "the viewer signs in");
        viewer.sid = answer.body["connect.sid"];
        viewerSocket.connect(serverUrl);
        viewerJoin(41);
        viewerJoin(7);
    }

    function post(path, body) {
        return http("POST", path, body);
    }

    function http(method, path, body) {
        var xhr = new XMLHttpRequest();
        var done = false;
        xhr.onreadystatechange = function () { if (xhr.readyState === XMLHttpRequest.DONE) done = true; };
        xhr.open(method, serverUrl + path);
        xhr.setRequestHeader("Content-Type", "application/json");
        xhr.send(body === undefined ? "" : JSON.stringify(body));
        tryVerify(function () { return done; }, 5000, method + " " + path);
        var parsed = null;
        try { parsed = JSON.parse(xhr.responseText); } catch (e) {}
        return { status: xhr.status, body: parsed };
    }

    // The server has taken the streamer's authorisation of namespace `nsp`. After a test
    // that dropped the connection this waits for the reconnection too (5 s and more).
    function authorisedOn(nsp) {
        tryVerify(function () {
            var entries = http("GET", "/_sink/socket?event=setAuthSocket").body || [];
            return entries.some(function (e) { return e.nsp === nsp && e.user === 7 && e.sid_valid; });
        }, 30000, "the streamer is authorised on " + nsp);
    }

    function viewerJoin(id) {
        viewerSocket.on("/" + id, "getMessageSR");
        viewerSocket.emit("/" + id, "setAuthSocket", JSON.stringify({ "connect.sid": viewer.sid }));
    }

    function viewerSend(nsp, data) {
        viewerSocket.emit("/" + nsp, "setMessageES", JSON.stringify({ data: data }));
    }

    function viewerGot(predicate) {
        return test.viewerHeard.filter(function (e) { return e.event === "getMessageSR" && predicate(e.payload.data); });
    }

    // The sign-in is kept for the whole run; each test gets fresh views and empty chats.
    function cleanup() {
        if (!test.view)
            return;
        var appmodel = test.view.model;
        var room = appmodel.modules.room;
        if (room && room.chats)
            room.chats.destroy();
        if (room && room.animations)
            room.animations.destroy();
        delete appmodel.modules.room;
        appmodel.peers.each(function (peer) { peer.messages.reset(); });
        test.sent = [];
    }

    function cleanupTestCase() {
        if (!test.view)
            return;
        var appmodel = test.view.model;
        appmodel.peers.reset();
        libs._.each(libs._.values(appmodel.modules), function (module) { module.destroy(); });
        test.view = null;
        stackView.clear();
    }

    function signedIn() {
        if (test.view)
            return test.view.model;
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"],
                                   { url: serverUrl, media_host: serverUrl, request_timeout: 5000, res_id: 0 });
        var root = new libs.App_Index_View({}, config);
        test.view = root;
        var appmodel = root.model;
        var auth = appmodel.getModule("Auth");
        http("DELETE", "/_sink/socket");
        auth.model.set({ username: "streamer", password: "streamer" });
        auth.login();
        var started = Date.now();
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 15000, "signed in");
        if (Date.now() - started > 3000)
            console.log("tst_chat.signedIn: took " + (Date.now() - started) + " ms");
        appmodel.publicities.reset([]);
        authorisedOn("/7");
        test.sent = [];
        return appmodel;
    }

    // The viewer's record in the streamer's list, as the server's announcement adds it.
    // `locally`: the case only raises events on the record's socket model itself, so it
    // does not wait for the server to take the streamer's authorisation of "/41".
    function withViewer(appmodel, locally) {
        var peer = null;
        if (!appmodel.peers.get(viewer.id))
            http("DELETE", "/_sink/socket");
        appmodel.peers.getModel({ id: viewer.id }, function (error, record) { peer = record; });
        tryVerify(function () { return peer !== null; }, 5000, "the viewer's record loads");
        if (!locally)
            authorisedOn("/" + viewer.id);
        return peer;
    }

    // The panel as the Room makes it: hidden, with the channel selected afterwards.
    function openChats(appmodel) {
        var own = appmodel.peers.getSupplier();
        var room = { chats: null, channel: null };
        appmodel.modules.room = room;
        own.set("select", false);
        room.chats = new libs.Room_Chats_View(null, appmodel);
        room.chats.render(chatsSlot);
        room.chats.hide();
        own.set("select", true);
        verify(room.chats.el, "the panel renders");
        return room.chats;
    }

    function publicChat(chats) {
        return libs._.values(chats.publics.items)[0];
    }

    function privateChat(chats, id) {
        return chats.privates.items[id];
    }

    function delegates(chat) {
        var list = chat.el.messages;
        var found = [];
        for (var i = 0; i < list.contentItem.children.length; ++i) {
            var child = list.contentItem.children[i];
            if (child.background !== undefined && child.view)
                found.push(child);
        }
        return found;
    }

    function delegateFor(chat, id) {
        var item = chat.el.getItemView(id);
        return item ? item.el : null;
    }

    // The list makes a row's item when it lays itself out, which can come after the count
    // changed on a loaded machine: wait for the item, not for the count.
    function boundDelegate(chat, id) {
        tryVerify(function () { return delegateFor(chat, id) !== null; }, 5000, "its item is bound");
        return delegateFor(chat, id);
    }

    // The chats hand received records back at the end of the turn: what was sent is read
    // once none of them has a hand-back due.
    function settled() {
        var room = test.view ? test.view.model.modules.room : null;
        var chats = room ? room.chats : null;
        if (!chats || !chats.publics || !chats.privates)
            return;
        var views = libs._.values(chats.publics.items).concat(libs._.values(chats.privates.items));
        tryVerify(function () { return views.every(function (v) { return !v.acknowledgeDue() && !v.listingDue(); }); }, 5000,
                  "the hand-backs and rows of the turn went");
    }

    function sentMessages(nsp) {
        settled();
        return test.sent.filter(function (m) { return m.event === "setMessageES" && (!nsp || m.nsp === nsp); });
    }

    // A record as the server delivers it, straight into a namespace's handlers.
    function deliver(peer, records) {
        peer.connection.socket.trigger("getMessageSR", { data: records });
    }

    function record(id, author, resId, internal, status, body) {
        return { id: id, message_type: "text", body: body || ("message " + id), is_internal: internal,
                 res_id: resId, author_id: author, subject: "peer " + author, date: "2026-01-02 15:04:00", status: status };
    }

    function test_panel_starts_hidden_and_builds_its_tabs() {
        var appmodel = signedIn();
        var chats = openChats(appmodel);
        verify(!chats.el.visible, "hidden when the Room opens");
        compare(chats.el.chat_header.count, 3);
        compare(chats.el.chat_header.currentIndex, 0);
        compare(chats.el.y, -120);
        var chat = publicChat(chats);
        if (appmodel.peers.get(viewer.id))
            appmodel.peers.remove(viewer.id);
        compare(chat.el.info.text, "Chatters: 0", "only the user in the room");
        var own = appmodel.peers.getSupplier();
        var mine = privateChat(chats, own.id);
        chats.show();
        chats.el.chat_header.currentIndex = 2;
        verify(mine.el.visible, "the selected peer's private chat shows");
        verify(mine.el.chatbot.visible, "the own private chat has the chatbot mark");
        compare(mine.el.info.text, own.get("name"));
        verify(!chats.privates.el.empty.visible, "the own chat exists, so no empty state");
        withViewer(appmodel);
        compare(chat.el.info.text, "Chatters: 1");
        compare(chats.peers.el.chat_peers_collection.count, 2);
        verify(!privateChat(chats, viewer.id).el.chatbot.visible);
    }

    function test_public_message_listed_after_the_echo_and_viewed_by_the_other() {
        var appmodel = signedIn();
        withViewer(appmodel);
        var chats = openChats(appmodel);
        chats.show();
        chats.el.chat_header.currentIndex = 1;
        var chat = publicChat(chats);
        var input = chat.el.textInput;

        input.text = "   \n\t ";
        mouseClick(chat.el.sendButton);
        verify(!chat.send(""), "empty input sends nothing");
        compare(sentMessages().length, 0, "whitespace sends nothing");

        input.text = "hello room";
        mouseClick(chat.el.sendButton);
        compare(input.text, "", "the input empties");
        compare(sentMessages("/7").length, 1, "a public message goes out on the own namespace");
        compare(chat.el.chat_message_collection.count, 0, "not listed before the server's echo");
        tryCompare(chat.el.chat_message_collection, "count", 1, 5000);
        var row = chat.el.chat_message_collection.get(0);
        compare(row.body, "hello room");
        var el = boundDelegate(chat, Number(row.id));
        compare(String(el.background.color), "#015c4b", "the own message is green");
        compare(el.offset, 15, "right of the centre");
        tryCompare(el.status.icon1, "visible", true, 5000, "received by the viewer: checks");
        compare(String(el.status.icon1.color), "#929292");

        // The viewer sends it back: viewed, blue checks.
        tryVerify(function () { return viewerGot(function (m) { return m.body === "hello room"; }).length > 0; }, 5000);
        var copy = viewerGot(function (m) { return m.body === "hello room"; })[0].payload.data;
        compare(copy.status, 1);
        viewerSend(41, copy);
        tryCompare(el.status.icon1, "color", "#53bdeb", 5000, "viewed");
        compare(String(el.status.icon2.color), "#53bdeb");
        compare(chat.el.chat_message_collection.count, 1, "the status change lists nothing new");

        // The viewer's own public message: on the left, grey, without checks.
        viewerSend(41, { body: "hi from the viewer", is_internal: false, subject: "Viewer" });
        tryCompare(chat.el.chat_message_collection, "count", 2, 5000);
        var theirs = boundDelegate(chat, Number(chat.el.chat_message_collection.get(1).id));
        compare(String(theirs.background.color), "#1f2c33");
        compare(theirs.offset, -15);
        verify(!theirs.status.visible, "no checks on somebody else's message");
        var theirId = Number(chat.el.chat_message_collection.get(1).id);
        tryVerify(function () {
            return viewerGot(function (m) { return m.id === theirId && m.status === 2; }).length > 0;
        }, 5000, "PUBLIC is open: acknowledged at the server");
    }

    function test_merge_by_id_lists_once() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var chats = openChats(appmodel);
        var chat = publicChat(chats);
        var first = record(5001, 41, 41, false, 1, "first");
        deliver(own, first);
        deliver(own, first);
        deliver(own, [first, record(5002, 41, 41, false, 1, "second"), record(5002, 41, 41, false, 2, "second")]);
        settled();
        compare(chat.el.chat_message_collection.count, 2, "each id listed once");
        compare(own.messages.get(5002).get("status"), 2, "the later copy merged into the record");
        compare(own.messages.length, 2);
    }

    // The message list's index: by number, by its text, by record, by cid; a record that
    // leaves or changes its id is found only where it is now.
    function test_message_index_finds_each_record_where_it_is() {
        var appmodel = signedIn();
        var messages = appmodel.peers.getSupplier().messages;
        deliver(appmodel.peers.getSupplier(), [record(9001, 41, 41, false, 1), record(9002, 41, 41, false, 1)]);
        var first = messages.get(9001);
        verify(first, "found by number");
        compare(messages.get("9001"), first, "by its text");
        compare(messages.get({ id: 9001 }), first, "by attributes");
        compare(messages.get(first), first, "by record");
        compare(messages.get(first.cid), first, "by cid");
        compare(messages.get(9003), undefined);
        first.set("id", 9100);
        compare(messages.get(9001), undefined, "not under its old id");
        compare(messages.get(9100), first, "under its new one");
        messages.remove(first);
        compare(messages.get(9100), undefined, "gone with the record");
        compare(messages.get(first.cid), undefined);
        verify(messages.get(9002), "the other stays");
        messages.reset();
        compare(messages.get(9002), undefined, "and goes with a reset");
    }

    // Rows that scroll out are taken again for others: every row shown is bound to the
    // view of the message it shows, with that message's author, text and date, the user's
    // own in green and others' in grey, however far the list was scrolled.
    function test_rows_taken_again_show_their_own_message() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var chats = openChats(appmodel);
        chats.show();
        chats.el.chat_header.currentIndex = 1;
        var chat = publicChat(chats);
        var records = [];
        for (var i = 0; i < 60; ++i)
            records.push(record(9300 + i, i % 3 === 0 ? 7 : 41, i % 3 === 0 ? 7 : 41, false, 1, "row " + i));
        deliver(own, records);
        settled();
        compare(chat.el.chat_message_collection.count, 60);
        var list = chat.el.messages;
        var check = function (where) {
            waitForRendering(list);
            var shown = [];
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var child = list.contentItem.children[i];
                // Rows put aside for later stay where they were, out of sight.
                if (child.background !== undefined && child.visible && child.y + child.height > list.contentY
                        && child.y < list.contentY + list.height)
                    shown.push(child);
            }
            verify(shown.length > 0, where + ": rows shown");
            shown.forEach(function (el) {
                verify(el.view, where + ": row " + el.message.text + " is bound to a view");
                var message = el.view.model;
                compare(el.message.text, message.get("body"), where + ": the row shows its message's text");
                compare(el.date.text, message.get("date"), where + ": and its date");
                compare(el.mine, message.get("author_id") === 7, where + ": " + message.get("body"));
                compare(String(el.background.color), el.mine ? "#015c4b" : "#1f2c33");
                compare(chat.el.getItemView(String(message.id)), el.view, where + ": the registered view");
            });
        };
        tryVerify(function () { return list.atYEnd; }, 5000, "the newest in view");
        check("at the end");
        list.positionViewAtBeginning();
        check("at the beginning");
        list.positionViewAtIndex(30, ListView.Center);
        check("in the middle");
        list.positionViewAtEnd();
        check("at the end again");
    }

    // What the user has open decides whether received messages go back as viewed.
    function test_acknowledgement_rules_data() {
        return [
            { tag: "panel hidden", shown: false, tab: 1, select: 7, publicAck: false, privateAck: false },
            { tag: "PEOPLE open", shown: true, tab: 0, select: 41, publicAck: false, privateAck: false },
            { tag: "PUBLIC open", shown: true, tab: 1, select: 41, publicAck: true, privateAck: false },
            { tag: "PRIVATE with the peer chosen", shown: true, tab: 2, select: 41, publicAck: false, privateAck: true },
            { tag: "PRIVATE with somebody else", shown: true, tab: 2, select: 7, publicAck: false, privateAck: false }
        ];
    }

    function test_acknowledgement_rules(data) {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var peer = withViewer(appmodel);
        var chats = openChats(appmodel);
        appmodel.peers.get(data.select).set("select", true);
        if (data.shown)
            chats.show();
        chats.el.chat_header.currentIndex = data.tab;
        test.sent = [];
        deliver(own, [record(6001, 41, 41, false, 1), record(6002, 7, 7, false, 1)]);
        deliver(peer, [record(6003, 41, 7, true, 1), record(6004, 7, 41, true, 1)]);
        var publicAcks = sentMessages("/7").map(function (m) { return m.data.data.id; });
        var privateAcks = sentMessages("/41").map(function (m) { return m.data.data.id; });
        compare(publicAcks.indexOf(6001) !== -1, data.publicAck, "public: " + JSON.stringify(publicAcks));
        compare(privateAcks.indexOf(6003) !== -1, data.privateAck, "private: " + JSON.stringify(privateAcks));
        verify(publicAcks.indexOf(6002) === -1 && privateAcks.indexOf(6004) === -1, "the user's own messages never");
        if (data.publicAck)
            compare(sentMessages("/7")[0].data.data.body, "message 6001", "sent back unchanged");
    }

    function test_switching_tabs_acknowledges_what_came_while_closed() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var peer = withViewer(appmodel);
        var chats = openChats(appmodel);
        chats.show();
        deliver(own, record(6101, 41, 41, false, 1));
        deliver(peer, record(6102, 41, 7, true, 1));
        compare(sentMessages().length, 0);
        chats.el.chat_header.currentIndex = 1;
        compare(sentMessages("/7").length, 1, "switching to PUBLIC");
        peer.set("select", true);
        chats.el.chat_header.currentIndex = 2;
        compare(sentMessages("/41").length, 1, "switching to PRIVATE with the peer selected");
        // Choosing a row while PRIVATE is open does not acknowledge by itself.
        own.set("select", true);
        test.sent = [];
        deliver(peer, record(6103, 41, 7, true, 1));
        compare(sentMessages().length, 0, "another peer's chat is open");
        chats.peers.el.getItemView(viewer.id).select();
        compare(peer.get("select"), true);
        compare(sentMessages().length, 0, "not until the next update");
        deliver(peer, record(6104, 41, 7, true, 1));
        compare(sentMessages("/41").map(function (m) { return m.data.data.id; }).sort(), [6103, 6104],
                "the next message acknowledges both");
        deliver(peer, record(6105, 41, 7, true, 1));
        compare(sentMessages("/41").length, 3, "each record goes back once");
    }

    function test_unread_badges_and_a_leaving_peer() {
        var appmodel = signedIn();
        var peer = withViewer(appmodel);
        var chats = openChats(appmodel);
        chats.show();
        var row = chats.peers.el.getItemView(viewer.id);
        tryVerify(function () { return row.el !== null; }, 2000, "the row is on screen");
        verify(!row.el.pending.visible);
        compare(row.el.info.text, String(peer.get("message") || ""));
        for (var i = 0; i < 6; ++i)
            deliver(peer, record(7000 + i, 41, 7, true, 1, "unread " + i));
        deliver(peer, record(7100, 7, 41, true, 1, "mine"));
        compare(row.el.pending.count.text, "6", "what the user wrote does not count");
        verify(row.el.pending.visible);
        compare(row.el.info.text, "mine", "the last message shows");
        verify(row.el.date.visible);
        for (i = 6; i < 12; ++i)
            deliver(peer, record(7000 + i, 41, 7, true, 1, "unread " + i));
        compare(row.el.pending.count.text, "+9");
        deliver(peer, record(7003, 41, 7, true, 2));
        compare(row.el.pending.count.text, "+9");
        for (i = 0; i < 12; ++i)
            deliver(peer, record(7000 + i, 41, 7, true, 2));
        verify(!row.el.pending.visible, "viewed ones are not unread");

        mouseClick(row.el);
        compare(peer.get("select"), true, "the row selects the peer");
        compare(chats.el.chat_header.currentIndex, 2, "and opens PRIVATE");
        verify(privateChat(chats, viewer.id).el.visible, "with the peer's chat");
        verify(!privateChat(chats, 7).el.visible);

        var rows = chats.peers.el.chat_peers_collection;
        compare(rows.count, 2);
        appmodel.peers.remove(peer);
        compare(rows.count, 1, "the leaving peer's row goes");
        compare(rows.get(0).id, "7");
        compare(chats.peers.el.getItemView(viewer.id), null, "its row view goes");
        verify(privateChat(chats, viewer.id), "its private chat stays");
        appmodel.peers.getSupplier().set("select", true);
        verify(!privateChat(chats, viewer.id).el.visible, "hidden");
        chats.el.chat_header.currentIndex = 1;
        chats.el.chat_header.currentIndex = 2;
    }

    function test_private_history_and_sending() {
        // What the viewer wrote before the streamer opened the chat.
        var marker = "history " + Date.now();
        viewerSend(7, { body: marker + " a", is_internal: true });
        viewerSend(7, { body: marker + " b", is_internal: true });
        tryVerify(function () { return viewerGot(function (m) { return m.body === marker + " b"; }).length > 0; }, 5000);
        var appmodel = signedIn();
        var peer = withViewer(appmodel);
        var chats = openChats(appmodel);
        var chat = privateChat(chats, viewer.id);
        tryVerify(function () {
            var rows = chat.el.chat_message_collection;
            for (var i = 0; i < rows.count; ++i)
                if (rows.get(i).body === marker + " b")
                    return true;
            return false;
        }, 5000, "the history is listed");
        var bodies = [];
        for (var i = 0; i < chat.el.chat_message_collection.count; ++i)
            bodies.push(chat.el.chat_message_collection.get(i).body);
        compare(bodies.indexOf(marker + " a") < bodies.indexOf(marker + " b"), true, "oldest first");
        compare(bodies.filter(function (b) { return b === marker + " a"; }).length, 1, "once");
        compare(publicChat(chats).el.chat_message_collection.count, 0, "no private message in the public chat");

        chats.show();
        chats.peers.el.getItemView(viewer.id).select();
        chat.el.textInput.text = "private hello";
        mouseClick(chat.el.sendButton);
        compare(sentMessages("/41").length >= 1, true);
        tryVerify(function () { return viewerGot(function (m) { return m.body === "private hello"; }).length > 0; }, 5000,
                  "the viewer gets it on the streamer's namespace");
        var listed = function () {
            var rows = chat.el.chat_message_collection, n = 0;
            for (var i = 0; i < rows.count; ++i)
                if (rows.get(i).body === "private hello")
                    ++n;
            return n;
        };
        tryVerify(function () { return listed() === 1; }, 5000, "listed once, after the echo: " + listed());
        var sentOne = viewerGot(function (m) { return m.body === "private hello"; })[0];
        compare(sentOne.nsp, "/7");
        compare(sentOne.payload.data.is_internal, true);
        compare(sentOne.payload.data.res_id, viewer.id);
    }

    function bodiesOf(chat) {
        var rows = chat.el.chat_message_collection, bodies = [];
        for (var i = 0; i < rows.count; ++i)
            bodies.push(rows.get(i).body);
        return bodies;
    }

    // Opens the peer's private chat, which hands back what the peer wrote, and waits for
    // the server's viewed echoes: later tests read the history without unread messages.
    function viewPrivately(chats, peer, bodies) {
        chats.show();
        peer.set("select", true);
        chats.el.chat_header.currentIndex = 2;
        tryVerify(function () {
            return bodies.every(function (body) {
                var message = peer.messages.findWhere({ body: body });
                return message && message.get("status") === 2;
            });
        }, 5000, "viewed at the server");
    }

    // What the collection held before the chat opened comes after the history it belongs
    // to: the fetched history first, then the rest, each message once.
    function test_private_history_comes_before_what_was_held() {
        var marker = "order " + Date.now();
        viewerSend(7, { body: marker + " a", is_internal: true });
        viewerSend(7, { body: marker + " b", is_internal: true });
        tryVerify(function () { return viewerGot(function (m) { return m.body === marker + " b"; }).length > 0; }, 5000);
        var appmodel = signedIn();
        var peer = withViewer(appmodel);
        peer.messages.reset();
        // Held before the chat exists: one the server also keeps, one only the socket brought.
        viewerSend(7, { body: marker + " c", is_internal: true });
        tryVerify(function () { return peer.messages.findWhere({ body: marker + " c" }); }, 5000, "c is held");
        deliver(peer, record(990001, 41, 7, true, 1, marker + " d"));
        var chats = openChats(appmodel);
        var chat = privateChat(chats, viewer.id);
        tryVerify(function () { return bodiesOf(chat).indexOf(marker + " a") !== -1; }, 5000, "the history is listed");
        var mine = bodiesOf(chat).filter(function (b) { return b.indexOf(marker) === 0; }); console.warn("MINE " + JSON.stringify(bodiesOf(chat)) + " held " + JSON.stringify(peer.messages.pluck("body")));
        compare(mine, [marker + " a", marker + " b", marker + " c", marker + " d"], "history first, then what was held");
        viewPrivately(chats, peer, [marker + " a", marker + " b", marker + " c"]);
    }

    // The Room reloads a peer that leaves: when it comes back, its private chat follows the
    // new record, so what it writes is listed.
    function test_a_returning_peer_keeps_a_live_private_chat() {
        var appmodel = signedIn();
        var first = withViewer(appmodel);
        var chats = openChats(appmodel);
        chats.show();
        appmodel.peers.remove(first);
        var again = withViewer(appmodel);
        verify(again !== first, "a new record");
        var chat = privateChat(chats, viewer.id);
        verify(chat.model.peer === again, "the chat follows the new record");
        compare(chats.privates.privates.length, appmodel.peers.length, "one chat per peer");
        var body = "back " + Date.now();
        viewerSend(7, { body: body, is_internal: true });
        tryVerify(function () { return bodiesOf(privateChat(chats, viewer.id)).indexOf(body) !== -1; }, 5000,
                  "the returning peer's message is listed");
        viewPrivately(chats, again, [body]);
        verify(privateChat(chats, viewer.id).el.visible, "and shows when the peer is chosen");
    }

    // A hand-back that never gets its viewed echo (lost with a dropped connection) goes
    // back again after the namespace is joined again; a viewed record does not.
    function test_acknowledgement_sent_again_after_a_rejoin() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        withViewer(appmodel);
        var chats = openChats(appmodel);
        chats.show();
        chats.el.chat_header.currentIndex = 1;
        test.sent = [];
        deliver(own, [record(6301, 41, 41, false, 1), record(6302, 41, 41, false, 1)]);
        var handedBack = function (id) {
            return sentMessages("/7").filter(function (m) { return m.data.data.id === id; }).length;
        };
        compare(handedBack(6301), 1, "handed back once");
        deliver(own, record(6302, 41, 41, false, 2));
        // The namespace joined again, as the bridge reports it after a reconnect; the real
        // connection stays, so the cases after this one find it as they expect.
        var rejoin = function () {
            http("DELETE", "/_sink/socket");
            socketio.onJoined("/7");
            authorisedOn("/7");
        };
        rejoin();
        compare(handedBack(6301), 2, "still received: handed back again after the join");
        compare(handedBack(6302), 1, "viewed: not again");
        deliver(own, record(6301, 41, 41, false, 2));
        rejoin();
        compare(handedBack(6301), 2, "viewed at last: not again");
    }

    // Other people's words are text: markup is shown as typed and fetches nothing.
    function test_untrusted_text_is_plain_and_fetches_nothing_data() {
        var longText = "";
        for (var i = 0; i < 10000; ++i)
            longText += "0123456789";
        return [
            { tag: "markup", body: "<img src=\"" + silentUrl + "/x\"> <b>bold</b> <a href=\"" + silentUrl + "/y\">link</a>" },
            { tag: "right to left", body: "\u05e9\u05dc\u05d5\u05dd \u0645\u0631\u062d\u0628\u0627" },
            { tag: "emoji", body: "\ud83d\ude00\ud83c\udf89\u2764\ufe0f" },
            { tag: "100 000 characters", body: longText, cut: true }
        ];
    }

    function test_untrusted_text_is_plain_and_fetches_nothing(data) {
        silentServer.clear();
        var appmodel = signedIn();
        withViewer(appmodel);
        var chats = openChats(appmodel);
        chats.show();
        chats.el.chat_header.currentIndex = 1;
        var chat = publicChat(chats);
        viewerSend(41, { body: data.body, is_internal: false, subject: "<i>" + data.tag + "</i>" });
        tryCompare(chat.el.chat_message_collection, "count", 1, 5000);
        var el = boundDelegate(chat, Number(chat.el.chat_message_collection.get(0).id));
        compare(el.message.textFormat, Text.PlainText);
        // A long text is laid out after the item is made; wait for its height.
        tryVerify(function () { return el.height >= 55; }, 5000, "the message has its height");
        waitForRendering(chat.el);
        wait(200);
        compare(silentServer.received, "", "nothing fetched");
        if (data.cut) {
            // Its beginning in the row, all of it in the reader, in pieces.
            compare(el.message.text, data.body.slice(0, el.shownLength) + "\u2026", "the beginning");
            var reader = chat.el.reader;
            verify(!reader.visible);
            verify(el.readAll.visible, "with a way to read it all");
            var list = chat.el.messages;
            tryVerify(function () {
                var at = el.readAll.mapToItem(list, 0, 0);
                return at.y >= 0 && at.y + el.readAll.height <= list.height;
            }, 5000, "the link is in sight");
            mouseClick(el.readAll);
            verify(reader.visible, "the reader opens");
            compare(reader.pieces.join(""), data.body, "all of it");
            verify(reader.pieces.every(function (p) { return p.length <= chat.el.readerPieceLength; }));
            mouseClick(reader.closeButton);
            verify(!reader.visible, "and closes");
        } else {
            compare(el.message.text, data.body, "shown as it came");
        }
    }

    function test_malformed_messages_are_dropped_with_one_line_each_data() {
        return [
            { tag: "not JSON", payload: "{not json", line: "not a message" },
            { tag: "no data", payload: {}, line: "not a message" },
            { tag: "number", payload: { data: 5 }, line: "not a message" },
            { tag: "missing id", payload: { data: { body: "x", author_id: 41, res_id: 7 } }, line: "message without a valid id" },
            { tag: "id of the wrong type", payload: { data: { id: "abc", author_id: 41, res_id: 7 } }, line: "message without a valid id" },
            { tag: "missing author", payload: { data: { id: 8001, res_id: 7 } }, line: "message 8001 without valid peers" },
            { tag: "body not text", payload: { data: { id: 8002, author_id: 41, res_id: 7, body: { html: 1 } } }, line: "message 8002 with fields of the wrong type" },
            { tag: "status out of range", payload: { data: { id: 8003, author_id: 41, res_id: 7, status: 9 } }, line: "message 8003 with fields of the wrong type" },
            { tag: "other peers", payload: { data: { id: 8004, author_id: 42, res_id: 43, is_internal: true } }, line: "message 8004 is not between this user and peer 41" }
        ];
    }

    function test_malformed_messages_are_dropped_with_one_line_each(data) {
        var appmodel = signedIn();
        var peer = withViewer(appmodel, true);
        var chats = openChats(appmodel);
        var chat = privateChat(chats, viewer.id);
        tryVerify(function () { return chat.el !== null; });
        settled();
        var before = peer.messages.length;
        var rows = chat.el.chat_message_collection.count;
        ignoreWarning("Chat_Message_Collection.receive: " + data.line + ", dropped");
        peer.connection.socket.trigger("getMessageSR", data.payload);
        settled();
        compare(peer.messages.length, before);
        compare(chat.el.chat_message_collection.count, rows);
        // A good record in the same list still goes in.
        deliver(peer, [record(8100, 41, 7, true, 1), record(8100, 41, 7, true, 1)]);
        compare(peer.messages.length, before + 1);
    }

    // --- reactions -------------------------------------------------------------------

    function animations(appmodel) {
        var room = appmodel.modules.room || {};
        appmodel.modules.room = room;
        room.animations = new libs.Channel_Animations_View(null, appmodel);
        room.animations.render(mainArea, mainArea);
        verify(room.animations.el, "the emitters render");
        return room.animations;
    }

    function test_like_from_the_server_plays_and_counts() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var layer = animations(appmodel);
        var played = [];
        own.connection.on("on.get.animation", function (message) { played.push(layer.setAnimation(message)); });
        new libs.Like({ res_id: own.id }, { appmodel: appmodel }).save();
        tryCompare(played, "length", 1, 5000, "the server's getAnimationSR plays it");
        compare(layer.el.heartPulses, 1, "the hearts rise");
        tryVerify(function () { return redPixels(grabImage(mainArea)) > 50; }, 5000, "hearts on screen");
        verify(Number(own.get("likes")) > 0);
        compare(own.get("likes"), played[0].get("value"), "the count follows the server");
    }

    function test_animations_data() {
        return [
            { tag: "like", message: { type: "like", res_id: 7, value: 12 }, likes: 12 },
            { tag: "dislike", message: { type: "dislike", res_id: 7, value: 3 }, dislikes: 3 },
            { tag: "list with a text", message: { type: "list", res_id: 7, value: "<b>Favourites</b>" }, star: "<b>Favourites</b>" },
            { tag: "list with an empty value", message: { type: "list", res_id: 7, value: "" }, star: "" },
            { tag: "list without a value", message: { type: "list", res_id: 7, value: null }, star: "" },
            { tag: "photo", message: { type: "photo", res_id: 7, value: "PNG" }, photo: true },
            // 92 bytes whose header announces 30 000 x 30 000: refused before any decode.
            { tag: "photo that announces 30000 x 30000", photo: true, refused: "30000 x 30000",
              message: { type: "photo", res_id: 7, value: "iVBORw0KGgoAAAANSUhEUgAAdTAAAHUwAQAAAABOXMUXAAAAG0lEQVR4nO3BMQEAAADCoPVPbQ0PoAAAAODGAA6nAAG1dHxkAAAAAElFTkSuQmCC" } }
        ];
    }

    function test_animations(data) {
        var appmodel = signedIn();
        var layer = animations(appmodel);
        var message = libs._.clone(data.message);
        if (message.value === "PNG")
            message.value = pngBase64();
        if (data.refused)
            ignoreWarning(new RegExp("QML Image: Pictures: refused a picture of " + data.refused
                                     + ": above the bound of 2048 x 2048$"));
        var played = layer.setAnimation(message);
        verify(played, "played");
        var own = appmodel.peers.getSupplier();
        if (data.likes !== undefined) {
            compare(own.get("likes"), data.likes);
            compare(layer.el.heartPulses, 1);
            compare(layer.el.bannerPulses, 0);
        }
        if (data.dislikes !== undefined) {
            compare(own.get("dislikes"), data.dislikes);
            compare(layer.el.bannerPulses, 1);
            compare(layer.el.heartPulses, 0);
        }
        if (data.star !== undefined) {
            compare(layer.playing.length, 1);
            compare(layer.playing[0].el.message.text, data.star);
            compare(layer.playing[0].el.message.textFormat, Text.PlainText);
        }
        if (data.photo && data.refused) {
            compare(layer.playing.length, 1);
            tryCompare(layer.playing[0].el.image, "status", Image.Error, 3000, "the picture is refused");
            compare(layer.playing[0].el.image.implicitWidth, 0);
        } else if (data.photo) {
            compare(layer.playing.length, 1);
            var image = layer.playing[0].el.image;
            tryCompare(image, "status", Image.Ready, 3000, "the picture decodes");
            compare(image.sourceSize, Qt.size(192, 192), "asked at its largest shown size");
        }
    }

    function test_stars_and_photos_stay_inside_and_go_away() {
        var appmodel = signedIn();
        var layer = animations(appmodel);
        var lifetimes = [libs.List.prototype.LIFETIME, libs.Photo.prototype.LIFETIME];
        libs.List.prototype.LIFETIME = libs.Photo.prototype.LIFETIME = 100;
        try {
            for (var i = 0; i < 60; ++i) {
                var photo = i % 2 === 1;
                layer.setAnimation(photo ? { type: "photo", res_id: 7, value: pngBase64() } : { type: "list", res_id: 7, value: "x" });
                var view = layer.playing[layer.playing.length - 1];
                var scale = view.MAX_SCALE;
                var grow = 128 * (scale - 1) / 2;
                verify(view.el.x - grow >= 0 && view.el.x + 128 + grow <= mainArea.width, "x " + view.el.x + " at scale " + scale);
                verify(view.el.y - grow >= 0 && view.el.y + 128 + grow <= mainArea.height, "y " + view.el.y + " at scale " + scale);
                if (photo)
                    verify(view.el.angle >= -35 && view.el.angle < 35);
            }
            tryVerify(function () { return layer.playing.length === 0; }, 5000, "each removes itself after its lifetime");
        } finally {
            libs.List.prototype.LIFETIME = lifetimes[0];
            libs.Photo.prototype.LIFETIME = lifetimes[1];
        }
    }

    function test_malformed_animations_change_nothing_data() {
        return [
            { tag: "not JSON", message: "{not json", line: "not an animation object" },
            { tag: "a list", message: [1, 2], line: "not an animation object" },
            { tag: "unknown type", message: { type: "kiss", res_id: 7, value: 1 }, line: "unknown type \"kiss\"" },
            { tag: "missing peer", message: { type: "like", value: 1 }, line: "not for a peer in the room" },
            { tag: "unknown peer", message: { type: "like", res_id: 999, value: 1 }, line: "not for a peer in the room" },
            { tag: "count of the wrong type", message: { type: "like", res_id: 7, value: "many" }, line: "count is not a whole number" },
            { tag: "star text of the wrong type", message: { type: "list", res_id: 7, value: { a: 1 } }, line: "star text is not text" },
            { tag: "photo that is not an image", message: { type: "photo", res_id: 7, value: "R0lGODlhAQABAAAAACw=" }, line: "photo is not a PNG picture" },
            { tag: "photo that is not base64", message: { type: "photo", res_id: 7, value: "<svg onload=x>" }, line: "photo is not a PNG picture" }
        ];
    }

    function test_malformed_animations_change_nothing(data) {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var layer = animations(appmodel);
        var likes = own.get("likes");
        ignoreWarning("Channel_Animations_View.setAnimation: " + data.line + ", dropped");
        compare(layer.setAnimation(data.message), null);
        compare(own.get("likes"), likes);
        compare(layer.playing.length, 0);
        compare(layer.el.heartPulses + layer.el.bannerPulses, 0);
    }

    // Strongly red pixels (hearts) in the lower half of a grab, on a grid.
    function redPixels(image) {
        var n = 0;
        for (var y = image.height / 2; y < image.height; y += 4)
            for (var x = 0; x < image.width; x += 4) {
                var c = image.pixel(x, y);
                if (c.r > 0.35 && c.r > c.g + 0.25 && c.r > c.b + 0.25)
                    ++n;
            }
        return n;
    }

    // A 2 × 2 PNG drawn here.
    function pngBase64() {
        return "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==";
    }
}
