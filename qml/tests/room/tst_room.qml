import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config

// The Room against the reference server, with the real socket item and the real media
// backend (its test pattern and tone): tiles, selection, taps, the camera cycle, stream
// badge order, audio-only streams, swipes, closing, and the dialer's timing.
TestCase {
    id: test
    name: "Room"
    width: 430
    height: 700
    when: windowShown
    visible: true

    property var view: null
    property var libs: ({})
    property var sent: []

    QtObject {
        id: bridge
        property var settings: ({})
        property string cameras: "[]"
        signal callFromURL(string result)
        function getSetting(key) { return settings[key] === undefined ? "" : String(settings[key]); }
        function setSetting(key, value) { settings[key] = value; }
        function enumerateDevices() { return cameras; }
        function getArguments() { return "Mirava"; }
        function setPhoto(item, name) { return item && item.image ? "cGhvdG8=" : ""; }
    }

    QtObject {
        id: analytics
        function enable(json) {}
        function logEvent(name) {}
    }

    SocketIO {
        id: socketio
        onMessageIO: if (test.view) test.view.onMessageIO(message)
    }

    StackView { id: stackView; anchors.fill: parent }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.analytics = analytics;
        DOM.window.stackView = stackView;
        DOM.window.require(["underscore", "backbone", "App/views/App_Index_view",
                            "Room/views/Channel_Peer_View"], function (_, Backbone, View, Channel_Peer_View) {
            libs._ = _;
            libs.Backbone = Backbone;
            libs.App_Index_View = View;
            libs.Channel_Peer_View = Channel_Peer_View;
            _.extend(DOM.document, Backbone.Events);
        });
        verify(libs.App_Index_View, "root view loads");
        // What goes out on the namespaces, for the dialer checks.
        DOM.window.socketio = {
            connect: function (url) { return socketio.connect(url); },
            emit: function (nsp, event, data) { test.sent.push({ nsp: nsp, event: event, data: data }); return socketio.emit(nsp, event, data); },
            on: function (nsp, event, callback) { return socketio.on(nsp, event, callback); },
            disconnect: function (nsp) { return socketio.disconnect(nsp); }
        };
    }

    function cleanup() {
        if (!test.view)
            return;
        // As at quit: the pages off the stack at once, then every module with its page.
        test.view.teardown();
        test.view.model.peers.reset();
        test.view = null;
    }

    // Signed in as `streamer` (peer 7), with the given cameras on the host.
    function signedIn(cameras) {
        bridge.cameras = JSON.stringify(cameras || []);
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"],
                                   { url: serverUrl, media_host: serverUrl, request_timeout: 5000, res_id: 0 });
        var root = new libs.App_Index_View({}, config);
        test.view = root;
        var appmodel = root.model;
        var auth = appmodel.getModule("Auth");
        var listed = false;
        appmodel.publicities.once("sync error", function () { listed = true; });
        auth.model.set({ username: "streamer", password: "streamer" });
        auth.login();
        tryVerify(function () { return appmodel.peers.hasSupplier() && listed; }, 5000, "signed in");
        test.sent = [];
        // Whatever the sign-in's promotional list announces later stays out of the tests.
        appmodel.publicities.reset([]);
        return appmodel;
    }

    function openRoom(appmodel, peer) {
        var room = null;
        appmodel.getModule({ module: "Room", model: peer }, function (instance) { room = instance; });
        verify(room && room.channel && room.channel.el, "the Room renders");
        tryCompare(stackView, "busy", false, 3000);
        return room;
    }

    function tile(room, id) {
        return room.channel.peers.getItemView(id);
    }

    function selectedIds(appmodel) {
        return appmodel.peers.where({ select: true }).map(function (p) { return p.id; });
    }

    function sentOn(nsp, event) {
        return test.sent.filter(function (m) { return m.nsp === nsp && m.event === event; });
    }

    function test_tiles_selection_and_close() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        appmodel.peers.add([{ id: 11 }, { id: 12 }]);
        var room = openRoom(appmodel, own);
        verify(tile(room, own.id) && tile(room, 11) && tile(room, 12), "a tile for every present peer");
        compare(selectedIds(appmodel), [own.id], "the channel is the selected peer after opening");
        compare(room.channel.model, own);

        appmodel.peers.add({ id: 13 });
        verify(tile(room, 13), "a newcomer gets a tile");
        compare(selectedIds(appmodel), [13], "and becomes the selected peer");
        compare(String(tile(room, 13).el.border.color), "#2a3942");
        compare(String(tile(room, 11).el.border.color), "#1f1f1f33");

        for (var id = 14; id <= 28; ++id)
            appmodel.peers.add({ id: id });
        var seen = {};
        appmodel.peers.each(function (peer, index) {
            var el = tile(room, peer.id).el;
            verify(el.x >= 0 && el.x + el.width <= test.width, "tile " + index + " is inside the window: x " + el.x);
            verify(el.y >= 0 && el.y + el.height <= test.height - 62, "tile " + index + " is above the control bar: y " + el.y);
            var place = el.x + "," + el.y;
            verify(!seen[place], "tile " + index + " has a place of its own (" + place + ")");
            seen[place] = true;
        });

        var removals = 0;
        var remove = appmodel.peers.remove;
        appmodel.peers.remove = function () { ++removals; return remove.apply(this, arguments); };
        room.destroy();
        compare(appmodel.peers.length, 1, "closing keeps the own record only");
        compare(appmodel.peers.first(), own);
        compare(removals, 1, "all the others leave in one removal");
        verify(!appmodel.modules.room, "the registry forgets the Room");
        verify(own.connection, "the own record stays connected");
        var again = openRoom(appmodel, own);
        verify(again !== room, "the next opening builds a new Room");
    }

    function test_single_tap_selects_double_tap_enlarges() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        appmodel.peers.add({ id: 11 });
        var room = openRoom(appmodel, own);
        var other = tile(room, 11);
        compare(selectedIds(appmodel), [own.id]);
        compare(other.el.tapTimer.interval, 200);

        mouseClick(other.el, 60, 60);
        verify(other.el.tapTimer.running, "a single tap waits for a second one");
        compare(selectedIds(appmodel), [own.id]);
        tryVerify(function () { return other.model.get("select"); }, 2000);
        compare(selectedIds(appmodel), [11], "then selects");

        own.set("select", true);
        mouseClick(other.el, 60, 60);
        mouseClick(other.el, 60, 60);
        compare(other.state, libs.Channel_Peer_View.status.MAXIMIZED, "a double tap enlarges");
        verify(!other.el.tapTimer.running);
        compare(other.el.z, appmodel.peers.length + 50);
        tryCompare(other.el, "scale", 1.7, 2000);
        // Wholly inside the area: the tile at the left edge moved right as it grew.
        var area = other.el.parent;
        var reach = 0.7 * other.el.width / 2;
        tryVerify(function () { return other.el.x - reach >= 0 && other.el.y - reach >= 0; }, 2000,
                  "the enlarged tile is inside on the left and top: " + other.el.x + ", " + other.el.y);
        verify(other.el.x + other.el.width + reach <= area.width && other.el.y + other.el.height + reach <= area.height,
               "and on the right and bottom");
        wait(other.TAP_DELAY * 2);
        compare(selectedIds(appmodel), [own.id], "and does not select");
        mouseClick(other.el, 60, 60);
        mouseClick(other.el, 60, 60);
        compare(other.state, libs.Channel_Peer_View.status.MINIMIZED, "a second double tap shrinks");
        tryCompare(other.el, "scale", 1, 2000);
        var place = other.placement();
        tryVerify(function () { return other.el.x === place.x && other.el.y === place.y; }, 2000,
                  "and it goes back to its place");
    }

    function test_loudness_zoom_has_hysteresis() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var room = openRoom(appmodel, own);
        var mine = tile(room, own.id);
        var levels = [[0.69, 1], [0.71, 1.3], [0.66, 1.3], [0.64, 1]];
        for (var i = 0; i < levels.length; ++i) {
            own.streams.trigger("on.audio.visualizer", { decibels: levels[i][0] });
            tryCompare(mine.el, "scale", levels[i][1], 2000, "level " + levels[i][0]);
        }
    }

    function test_camera_cycle_switches_once_after_the_last_press() {
        var appmodel = signedIn([{ id: "a", label: "First", deviceId: "test" }, { id: "b", label: "Second", deviceId: "test" }]);
        var own = appmodel.peers.getSupplier();
        var room = openRoom(appmodel, own);
        var channel = room.channel;
        compare(channel.CAMERA_DEBOUNCE, 800);
        channel.CAMERA_DEBOUNCE = 300;
        var switches = [];
        var capture = own.getCamera;
        own.getCamera = function (camera) { switches.push(camera.id); };
        var info = channel.el.camera.info;

        channel.camera();
        compare([info.text, info.visible], ["1", true]);
        channel.camera();
        compare([info.text, info.visible], ["2", true]);
        channel.camera();
        compare([info.text, info.visible], ["", false], "off after the last camera");
        tryVerify(function () { return channel.cameraTimer === null; }, 3000);
        compare(switches, [], "three quick presses end with the camera off, no capture");

        channel.camera();
        channel.camera();
        tryVerify(function () { return channel.cameraTimer === null; }, 3000);
        compare(switches, ["b"], "one switch, to the last choice");
        own.getCamera = capture;

        own.set("select", false);
        appmodel.peers.add({ id: 11 });
        compare(channel.model.id, 11);
        compare(String(channel.el.camera.icon.color), "#242424", "another peer's channel greys the media buttons");
        channel.camera();
        compare(info.text, "2", "and the camera button does nothing there");
    }

    function test_no_camera_greys_the_button() {
        var appmodel = signedIn([]);
        var own = appmodel.peers.getSupplier();
        var room = openRoom(appmodel, own);
        compare(String(room.channel.el.camera.icon.color), "#242424");
        room.channel.camera();
        compare(room.channel.cameraTimer, null, "pressing it changes nothing");
        compare(room.channel.el.camera.info.visible, false);
    }

    function test_stream_badge_order_and_audio_only_streams() {
        var appmodel = signedIn([{ id: "t", label: "Test camera", deviceId: "test" }]);
        var own = appmodel.peers.getSupplier();
        appmodel.peers.add({ id: 11 });
        var room = openRoom(appmodel, own);
        own.set("select", true);
        own.getCamera(appmodel.cameras.first());
        tryCompare(own.streams, "length", 1, 10000);
        var camera = own.streams.first();
        own.getAudio();
        tryCompare(own.streams, "length", 2, 10000);
        var microphone = own.streams.last();
        compare(camera.get("mediaSource"), "camera");
        compare(microphone.get("mediaSource"), "audio");
        compare(String(room.channel.el.camera.icon.color), "#9bd349");
        compare(String(room.channel.el.microphone.color), "#477ab5");

        var streams = tile(room, own.id).streams;
        function visible() {
            return own.streams.filter(function (s) { return streams.items[s.cid].el.visible; }).map(function (s) { return s.get("mediaSource"); });
        }
        compare(visible(), ["audio"], "the newest stream shows");
        compare(tile(room, own.id).el.streams.info.text, "2");
        streams.next();
        compare(visible(), ["camera"], "the badge steps to the next stream");
        streams.next();
        compare(visible(), ["audio"], "and wraps around");
        compare(streams.items[camera.cid].el.kind, "video");
        verify(camera.videooutput, "the video output is handed to the record");

        // A received stream with sound only keeps the default label until it is bound.
        var other = appmodel.peers.get(11);
        var received = other.streams.add({ id: "remote-audio", recordable: true }, { peer: other, stream: microphone.stream, appmodel: appmodel });
        compare(received.get("mediaSource"), "audio", "an audio-only stream is relabelled");
        var view = tile(room, 11).streams.items[received.cid];
        compare(String(view.el.marco.color), "#252525");
        compare(view.el.audiowave.playbackState, 1, "the waveform clip plays");

        // A tap on a peer with streams mirrors its first stream in the main area.
        tile(room, own.id).select();
        var main = room.channel.publicities;
        verify(main.publicity.source === camera, "the first stream, not the visible one");
        verify(main.el.stream.visible && main.el.stream.sourceItem === camera.videooutput);

        room.channel.microphone();
        compare(own.streams.length, 1, "the microphone button stops the sound");
        compare(String(room.channel.el.microphone.color), "#ffffff");
        room.destroy();
        compare(own.streams.length, 0, "closing the Room ends the own streams");
    }

    function test_screen_share_chat_panel_version_and_photo() {
        var appmodel = signedIn([{ id: "t", label: "Test camera", deviceId: "test" }]);
        appmodel.set("version", 100);
        var own = appmodel.peers.getSupplier();
        var room = openRoom(appmodel, own);
        var channel = room.channel;
        tryVerify(function () { return room.page.dialog.visible; }, 5000, "an older client hears of the new version");
        compare(room.page.dialog.title, "room.index.title");
        room.page.dialog.close();

        channel.chat();
        verify(room.chats.el.visible, "the chat button shows the panel");
        compare(String(channel.el.chat.color), "#05a884");
        channel.chat();
        verify(!room.chats.el.visible, "and hides it");
        compare(String(channel.el.chat.color), "#ffffff");

        channel.screen();
        tryCompare(own.streams, "length", 1, 10000);
        compare(own.streams.first().get("mediaSource"), "screen", "the screen button shares the screen");
        compare(String(channel.el.screen.color), "#477ab5");
        channel.screen();
        compare(own.streams.length, 0, "pressed again, it stops");
        compare(String(channel.el.screen.color), "#ffffff");

        own.getCamera(appmodel.cameras.first());
        tryCompare(own.streams, "length", 1, 10000);
        var camera = own.streams.first();
        var view = tile(room, own.id).streams.items[camera.cid];
        tryVerify(function () { return view.el.video.sourceRect.width > 0; }, 10000, "the picture flows");
        var posted = [];
        var save = libs.Backbone.Model.prototype.save;
        libs.Backbone.Model.prototype.save = function () { posted.push([this.get("type"), this.get("res_id"), this.get("image")]); };
        try {
            channel.photo();
            compare(camera.get("photo"), false, "the request is reset at once");
            tryCompare(posted, "length", 1, 5000);
        } finally {
            libs.Backbone.Model.prototype.save = save;
        }
        compare(posted[0], ["photo", own.id, "cGhvdG8="], "a grabbed frame goes out with the photo request");
    }

    function test_transfer_record() {
        var appmodel = signedIn();
        var Transfer = null;
        DOM.window.require(["Room/models/Channel_Transfer_Model"], function (M) { Transfer = M; });
        var transfer = new Transfer({ partner_rel: 8, coins: 3, comment: "thanks" }, { appmodel: appmodel });
        compare(transfer.url(), serverUrl + "/room/channel/transfer");
        var fields = transfer.fields();
        compare(fields.map(function (f) { return f.name + ":" + f.type; }), ["image:picture", "shortcut:checkbox", "coins:number", "comment:text"]);
        compare(fields[0].attachment, { res_id: 8, res_model: "res.partner", name: "image" });
        compare(fields[0]["data-disabled"], true);
        compare(fields[2].value, 3);
        verify(fields.every(function (f) { return f["data-module"] === "Transfers"; }));
        var saved = false;
        transfer.save(null, { success: function () { saved = true; } });
        tryVerify(function () { return saved; }, 5000, "the server takes the transfer");
        verify(transfer.id > 0);
        compare(transfer.url(), serverUrl + "/room/channel/transfer/" + transfer.id);
    }

    function test_swipes_at_the_ends() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        appmodel.publicities.reset([{ id: 1, partner: 7 }, { id: 2, partner: 8 }]);
        appmodel.publicities.each(function (item) { item.source = "qrc:/item_480x480.png"; item.attachment.set("mimetype", "image/png"); });
        var room = openRoom(appmodel, own);
        var main = room.channel.publicities;
        var first = appmodel.publicities.first(), last = appmodel.publicities.last();

        verify(main.publicity === first, "the tiles' selection on opening moves to the first item");
        room.channel.swipe("down");
        verify(main.publicity === first, "down on the first item shows it again");
        room.channel.swipe("up");
        verify(main.publicity === last);
        verify(main.el.image.visible && !main.el.promo.visible && !main.el.stream.visible, "a picture shows as a picture");
        room.channel.swipe("up");
        verify(main.publicity === last, "up on the last item does nothing");

        // The home results: a placeholder, the own channel, one more channel.
        var opened = [];
        appmodel.modules.home = {
            search: { peers: new libs.Backbone.Collection([{ id: 0 }, { id: own.id }, { id: 8 }]) },
            shelf: { el: { getItemView: function (id) { return { select: function () { opened.push(id); } }; } } },
            show: function () {},
            destroy: function () { delete appmodel.modules.home; }
        };
        room.channel.swipe("right");
        compare(opened, [], "right onto a placeholder does nothing");
        verify(appmodel.modules.room === room);
        room.channel.swipe("left");
        compare(opened, [8], "left opens the next channel");
        verify(!appmodel.modules.room, "after closing this Room");
    }

    // A swipe to a channel that the home grid has no tile for opens its Room the way every
    // caller does: the new page takes the place of the closed one, which leaves the stack.
    function test_a_swipe_puts_the_next_room_in_place_of_the_last() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var room = openRoom(appmodel, own);
        var depth = stackView.depth;
        var oldPage = room.page;
        appmodel.modules.home = {
            search: { peers: new libs.Backbone.Collection([{ id: own.id }, { id: 8 }]) },
            shelf: { el: { getItemView: function () { return null; } } },
            show: function () {},
            destroy: function () { delete appmodel.modules.home; }
        };
        room.channel.swipe("left");
        tryVerify(function () { return appmodel.modules.room && appmodel.modules.room !== room; }, 10000,
                  "the next channel's Room opens");
        var next = appmodel.modules.room;
        tryVerify(function () { return !stackView.busy && stackView.currentItem === next.page; }, 5000);
        compare(stackView.depth, depth, "in place of the closed Room");
        verify(!stackView.find(function (item) { return item === oldPage; }), "the closed page left the stack");
        compare(next.page.x, 0, "inside the window");
        delete appmodel.modules.home;
    }

    function test_like_addresses_the_main_area() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var room = openRoom(appmodel, own);
        var posted = [];
        var save = libs.Backbone.Model.prototype.save;
        libs.Backbone.Model.prototype.save = function () { posted.push([this.get("type"), this.get("res_id")]); };
        try {
            room.channel.like();
            room.channel.dislike();
        } finally {
            libs.Backbone.Model.prototype.save = save;
        }
        compare(posted, [["like", 0], ["dislike", 0]], "before anything was shown: partner 0");
    }

    // Offers and candidates the backend refuses, a peer that goes mid-negotiation, streams
    // the media layer does not know: the Room goes on, tiles show pictures.
    function test_bad_input_leaves_the_room_usable() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var other = appmodel.peers.add({ id: 11 });
        var gone = appmodel.peers.add({ id: 12 });
        var room = openRoom(appmodel, own);
        other.connection.getOfferESR({ data: { type: "offer", sdp: "v=0 not a description" } });
        other.connection.getCandidateESR({ candidate: "candidate:garbage", sdpMid: "x", sdpMLineIndex: 99 });
        other.connection.getAnswerRSE({ data: { type: "answer", sdp: "nothing" } });
        gone.connection.getOfferESR({ data: { type: "offer", sdp: "v=0" } });
        gone.connection.getRemovePeerSA({ data: { id: 12 } });
        verify(!tile(room, 12), "the peer that went has no tile");
        var odd = other.streams.add({ id: "not-a-stream" }, { peer: other, stream: { id: "not-a-stream" }, appmodel: appmodel });
        compare(tile(room, 11).streams.items[odd.cid].el.kind, "", "a stream the media layer does not know shows nothing");
        other.connection.getStatusESR({ data: { status: "online" } });
        compare(other.streams.length, 0);
        verify(!tile(room, 11).el.streams.visible, "the tile is a picture again");
        tryVerify(function () { return other.connection.candidates.rse.length === 0; }, 6000,
                  "the candidate batch went to the refused connection");
        mouseClick(tile(room, 11).el, 60, 60);
        tryVerify(function () { return other.get("select"); }, 2000, "the Room still answers");
        appmodel.peers.add({ id: 13, status: "stream" });
        verify(tile(room, 13), "and takes newcomers");
    }

    function test_dial_timing() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var dialer = appmodel.modules.dialer;
        verify(dialer, "the dialer runs after sign-in");
        compare(dialer.DIAL_DELAY, 5000, "a streaming peer is dialled 5 s after it is known to stream");
        dialer.DIAL_DELAY = 300;

        appmodel.peers.add({ id: 21, status: "stream" });
        appmodel.peers.add({ id: 22, status: "online" });
        compare(sentOn("/21", "setDialerRSE").length, 0, "not before the delay");
        tryVerify(function () { return sentOn("/21", "setDialerRSE").length === 1; }, 3000);
        compare(sentOn("/21", "setDialerRSE")[0].data.dialer.emit, 21);
        compare(sentOn("/21", "setDialerRSE")[0].data.dialer.receive, own.id);

        var peer = appmodel.peers.get(22);
        peer.set("status", "stream");
        peer.set("status", "online");
        peer.set("status", "stream");
        tryVerify(function () { return sentOn("/22", "setDialerRSE").length === 2; }, 3000);
        own.set("status", "stream");
        wait(dialer.DIAL_DELAY * 2);
        compare(sentOn("/" + own.id, "setDialerRSE").length, 0, "the own peer is never dialled");
        compare(sentOn("/21", "setDialerRSE").length, 1, "one dial per switch to stream");
        compare(sentOn("/22", "setDialerRSE").length, 2, "two switches, two dials");
    }

    function test_incoming_dials() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        var viewer = appmodel.peers.add({ id: 41 });
        var offers = 0;
        viewer.connection.setOfferESR = function () { ++offers; };

        appmodel.peers.trigger("on.get.dialer.rse", { emit: own.id, receive: 41, type: "stream" });
        wait(50);
        compare(offers, 0, "no offer while the own status is online");

        own.set("status", "stream");
        appmodel.peers.trigger("on.get.dialer.rse", { emit: 99, receive: 41 });
        appmodel.peers.trigger("on.get.dialer.rse", "nonsense");
        wait(50);
        compare(offers, 0, "a dial for somebody else's streams is dropped");
        appmodel.peers.trigger("on.get.dialer.rse", { emit: own.id, receive: 41, type: "stream" });
        tryVerify(function () { return offers === 1; }, 3000, "a dial for our streams while streaming is answered");
    }

    function test_reply_waits_for_the_connection_and_ends() {
        var appmodel = signedIn();
        var own = appmodel.peers.getSupplier();
        own.set("status", "stream");
        var Peers = appmodel.peers.constructor;
        var loose = Peers.getRawModel({ id: 43 }, { appmodel: appmodel });
        compare(loose.REPLY_RETRY, 3000);
        loose.REPLY_RETRY = 50;
        loose.reply();
        verify(loose.replyTimer, "no connection yet: it waits");
        var retried = 0;
        var reply = loose.reply;
        loose.reply = function () { ++retried; reply.call(loose); };
        tryVerify(function () { return retried >= 2; }, 3000, "and looks again");
        loose.disconnect();
        verify(!loose.replyTimer, "leaving ends the wait");
        var count = retried;
        wait(loose.REPLY_RETRY * 4);
        compare(retried, count);

        var other = Peers.getRawModel({ id: 44 }, { appmodel: appmodel });
        other.REPLY_RETRY = 50;
        other.reply();
        own.set("status", "online");
        tryVerify(function () { return !other.replyTimer; }, 3000, "not streaming any more ends it");

        var third = Peers.getRawModel({ id: 45 }, { appmodel: appmodel });
        third.REPLY_RETRY = 50;
        own.set("status", "stream");
        third.reply();
        appmodel.peers.reset();
        tryVerify(function () { return !third.replyTimer; }, 3000, "the session ending ends it");
    }
}
