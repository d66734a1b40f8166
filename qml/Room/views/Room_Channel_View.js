// The channel view: main area, peer tiles, close mark, swipes and the control bar. It
// follows the selected peer of the peer list: the media buttons act on the user's own
// channel only, like and dislike address what the main area shows.
define(["underscore", "Room/views/Room_Base_View",
        "Room/views/Channel_Publicities_View", "Room/views/Channel_Peers_View",
        "Room/models/Channel_Animation_Like", "Room/models/Channel_Animation_Dislike",
        "Room/models/Channel_Animation_Photo"],
function (_, Room_Base_View, Channel_Publicities_View, Channel_Peers_View,
          Channel_Animation_Like, Channel_Animation_Dislike, Channel_Animation_Photo) {
    var WHITE = "#ffffff", INACTIVE = "#242424", ACTIVE = "#477ab5", CAMERA_ON = "#9bd349";
    var CHAT_ON = "#05a884", STAR_ON = "#ffb400";

    return Room_Base_View.extend({
        TAG: "Room_Channel_View",
        // Rapid camera presses switch once, this long after the last one.
        CAMERA_DEBOUNCE: 800,

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.model = null;
            this.publicities = null;
            this.peers = null;
            this.chosenCamera = null;
            this.cameraTimer = null;
            this.listenTo(appmodel.peers, "select", this.onSelect);
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            if (!this.createItem(slot))
                return this;
            this.publicities = new Channel_Publicities_View(null, this.appmodel);
            this.publicities.render(this.el.channel_publicities_view);
            this.publicities.show();
            this.peers = new Channel_Peers_View(null, this.appmodel);
            this.peers.render(this.el.channel_peers_view);
            this.peers.show();
            console.log(this.TAG + ".render: end");
            return this;
        },

        destroy: function () {
            console.log(this.TAG + ".destroy:");
            clearTimeout(this.cameraTimer);
            this.cameraTimer = null;
            if (this.publicities)
                this.publicities.destroy();
            if (this.peers)
                this.peers.destroy();
            this.publicities = this.peers = null;
            this.model = null;
            this.removeView();
            console.log(this.TAG + ".destroy: end");
        },

        // --- selection and button states ------------------------------------------------

        onSelect: function (peer) {
            if (!peer)
                return;
            if (this.model && this.model !== peer) {
                this.stopListening(this.model.streams, "update reset", this.onUpdateStreams);
                this.stopListening(this.model, "change:list", this.onChangeList);
            }
            if (this.model !== peer) {
                this.model = peer;
                this.listenTo(peer.streams, "update reset", this.onUpdateStreams);
                this.listenTo(peer, "change:list", this.onChangeList);
            }
            var list = this.appmodel.lists.findWhere({ select: true });
            if (list && list.peers && list.peers.get(peer.id))
                peer.set("list", true, { silent: true });
            this.onUpdateStreams();
            this.onChangeList();
        },

        ownChannel: function () {
            return !!this.model && this.model.isSupplier();
        },

        hasSource: function (mediaSource) {
            return !!this.model && this.model.streams.some(function (s) { return s.get("mediaSource") === mediaSource; });
        },

        onUpdateStreams: function () {
            if (!this.el)
                return;
            if (!this.ownChannel()) {
                this.el.screen.color = this.el.microphone.color = this.el.camera.icon.color = INACTIVE;
                return;
            }
            this.el.screen.color = this.hasSource("screen") ? ACTIVE : WHITE;
            this.el.microphone.color = this.hasSource("audio") ? ACTIVE : WHITE;
            if (this.appmodel.cameras.length === 0)
                this.el.camera.icon.color = INACTIVE;
            else
                this.el.camera.icon.color = this.hasSource("camera") ? CAMERA_ON : WHITE;
        },

        onChangeList: function () {
            if (this.el)
                this.el.list.color = this.model && this.model.get("list") ? STAR_ON : WHITE;
        },

        // --- control bar ----------------------------------------------------------------

        chat: function () {
            this.logAction("chat");
            var chats = this.room() && this.room().chats;
            if (!chats || !chats.el)
                return;
            if (chats.el.visible) {
                chats.hide();
                this.el.chat.color = WHITE;
            } else {
                chats.show();
                this.el.chat.color = CHAT_ON;
            }
        },

        // Own streams of one kind leave the list first, then stop.
        stopStreams: function (peer, mediaSource) {
            var streams = peer.streams.filter(function (s) { return s.get("mediaSource") === mediaSource; });
            peer.streams.remove(streams);
            _.each(streams, function (s) { s.stop(); });
            return streams.length;
        },

        microphone: function () {
            if (!this.ownChannel())
                return;
            this.logAction("microphone");
            if (this.stopStreams(this.model, "audio") === 0)
                this.model.getAudio();
        },

        // off → camera 1 → ... → camera n → off; the label moves at once, the switch waits.
        camera: function () {
            console.log(this.TAG + ".camera:");
            if (!this.ownChannel())
                return console.log(this.TAG + ".camera: not the user's own channel");
            var cameras = this.appmodel.cameras;
            if (cameras.length === 0)
                return console.log(this.TAG + ".camera: no camera");
            this.logAction("camera");
            this.onUpdateStreams();
            var next = cameras.getNext(this.chosenCamera || 0);
            var info = this.el.camera.info;
            if (next) {
                this.chosenCamera = next;
                info.text = String(cameras.indexOf(next) + 1);
                info.visible = true;
            } else {
                this.chosenCamera = null;
                info.text = "";
                info.visible = false;
            }
            var self = this;
            clearTimeout(this.cameraTimer);
            this.cameraTimer = setTimeout(function () {
                self.cameraTimer = null;
                self.switchCamera(next);
            }, this.CAMERA_DEBOUNCE);
            console.log(this.TAG + ".camera: end");
        },

        switchCamera: function (camera) {
            console.log(this.TAG + ".switchCamera:");
            var own = this.appmodel.peers.getSupplier();
            if (own) {
                this.stopStreams(own, "camera");
                if (camera)
                    own.getCamera(camera);
            }
            console.log(this.TAG + ".switchCamera: end");
        },

        // The screen is shared like a camera: pressed again, it stops.
        screen: function () {
            if (!this.ownChannel())
                return;
            if (this.stopStreams(this.model, "screen") === 0)
                this.model.getScreen();
        },

        shownPartner: function () {
            var shown = this.publicities && this.publicities.publicity;
            return shown ? shown.get("partner") : 0;
        },

        like: function () {
            this.logAction("like");
            new Channel_Animation_Like({ res_id: this.shownPartner() }, { appmodel: this.appmodel }).save();
        },

        dislike: function () {
            this.logAction("dislike");
            new Channel_Animation_Dislike({ res_id: this.shownPartner() }, { appmodel: this.appmodel }).save();
        },

        list: function () {
            this.logAction("list");
            var peer = this.model;
            var list = this.appmodel.lists.findWhere({ select: true });
            if (!peer || !list) {
                console.log(this.TAG + ".list: no list is selected");
                return;
            }
            if (list.peers.get(peer.id))
                list.remove(peer);
            else
                list.add(peer);
        },

        photo: function () {
            this.logAction("photo");
            if (!this.model)
                return;
            var request = new Channel_Animation_Photo({ res_id: this.model.id }, { appmodel: this.appmodel });
            try {
                request.save();
            } catch (e) {
                console.log(this.TAG + ".photo: " + e);
            }
        },

        shelf: function () {
            console.log(this.TAG + ".shelf:");
            this.appmodel.getModule("Room").destroy();
            this.appmodel.getModule("Home").show();
            console.log(this.TAG + ".shelf: end");
        },

        // --- swipes ---------------------------------------------------------------------

        // Horizontal: the neighbouring channel of the home results; vertical: the
        // neighbouring promotional item.
        swipe: function (direction) {
            this.logAction(direction);
            if (direction === "left" || direction === "right")
                this.swipeChannel(direction === "left" ? 1 : -1);
            else if (direction === "up" || direction === "down")
                this.swipePublicity(direction === "up" ? 1 : -1);
        },

        swipeChannel: function (step) {
            var home = this.appmodel.modules.home;
            var results = home && home.search && home.search.peers;
            var room = this.room();
            if (!results || !room || !room.model)
                return;
            var index = results.indexOf(results.get(room.model.id));
            var target = results.at(Math.max(0, index + step));
            if (!target || !(Number(target.id) > 0))
                return;
            var item = home.shelf && home.shelf.el && home.shelf.el.getItemView(target.id);
            room.destroy();
            if (item) {
                item.select();
                return;
            }
            // Without the home grid's tile, the channel opens the way every caller opens it.
            var appmodel = this.appmodel;
            appmodel.peers.getModel({ id: target.id }, function (error, peer) {
                if (error || !peer) {
                    console.log("Room_Channel_View.swipe: channel " + target.id + " could not be loaded");
                    return;
                }
                appmodel.getModule({ module: "Room", model: peer }, function (next) { next.show(); });
            });
        },

        swipePublicity: function (step) {
            var publicities = this.appmodel.publicities;
            var shown = this.publicities && this.publicities.publicity;
            var target = publicities.at(Math.max(0, publicities.indexOf(shown) + step));
            if (!target || !(Number(target.id) > 0))
                return;
            var main = this.publicities;
            target.load(function (record) { if (main.el) main.onPublicity(record); });
        }
    });
});
