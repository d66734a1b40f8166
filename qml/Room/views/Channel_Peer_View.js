// One peer's tile: its picture or live streams, its badges, taps that select it or
// enlarge it, the loudness zoom, and the peer's animations handed to the main area.
define(["underscore", "Room/views/Room_Base_View", "Room/views/Channel_Streams_View",
        "App/collections/App_Publicities_Collection", "Room/models/Channel_Animation_Like"],
function (_, Room_Base_View, Channel_Streams_View, App_Publicities_Collection, Channel_Animation_Like) {
    var status = { MINIMIZED: 1, MAXIMIZED: 2, FULLSCREEN: 3 };
    var TILE = 150, GAP = 10, LEFT = 10, TOP = 5;
    // Tiles stay clear of the control bar, which starts this far above the bottom edge.
    var BAR = 62;

    var Channel_Peer_View = Room_Base_View.extend({
        TAG: "Channel_Peer_View",
        // A second tap within this time is a double tap.
        TAP_DELAY: 200,

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.state = status.MINIMIZED;
            this.zoom = true;
            this.streams = null;
            var peer = this.model;
            this.listenTo(peer, "select unselect", this.onChangeSelect);
            this.listenTo(peer.messages, "add change:status", this.onAddMessage);
            this.listenTo(peer, "change:likes", this.onChangeLikes);
            this.listenTo(peer.streams, "update reset", this.onUpdateStreams);
            this.listenTo(peer.streams, "on.audio.visualizer", this.onAudioVisualizer);
            if (peer.connection)
                this.listenTo(peer.connection, "on.get.animation", this.onGetAnimation);
        },

        // Where a new tile goes: columns from the left edge, as many rows as fit above
        // the control bar; columns that no longer fit stay at the right edge, and each
        // further round of columns is shifted so that every tile shows.
        placement: function () {
            var peers = this.appmodel.peers;
            var index = Math.max(0, peers.indexOf(this.model));
            var area = this.el && this.el.parent;
            var width = area && area.width > 0 ? area.width : 430;
            var height = area && area.height > 0 ? area.height : 700;
            var rows = Math.max(1, Math.floor((height - BAR - TOP - TILE) / (TILE + GAP)) + 1);
            var columns = Math.max(1, Math.floor((width - LEFT - TILE) / (TILE + GAP)) + 2);
            var column = Math.floor(index / rows) % columns;
            var round = Math.floor(index / (rows * columns));
            var shift = (round * 2 * GAP) % (TILE / 2);
            var row = index % rows;
            var x = Math.min(LEFT + (TILE + GAP) * column, width - TILE - LEFT) + shift;
            var y = TOP + (TILE + GAP) * row + (row === rows - 1 ? -shift : shift);
            return {
                x: Math.max(0, Math.min(x, width - TILE)),
                y: Math.max(0, Math.min(y, height - BAR - TILE))
            };
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            if (!this.createItem(slot))
                return this;
            this.streams = new Channel_Streams_View({ model: this.model }, this.appmodel);
            this.streams.render(this.el.channel_streams_view);
            this.streams.show();
            this.onUpdateStreams();
            this.onChangeLikes();
            this.onAddMessage();
            this.select();
            this.loadPicture();
            console.log(this.TAG + ".render: end");
            return this;
        },

        loadPicture: function () {
            var self = this;
            var id = this.model.id;
            this.model.attachments.getModel({ name: "image", res_id: id, res_model: "res.partner" }, function (error, attachment) {
                if (error || !attachment || !(Number(attachment.id) > 0) || !self.el)
                    return;
                self.el.picture.source = self.appmodel.pictureSource(attachment.path());
            });
        },

        onAddMessage: function () {
            var peer = this.model;
            if (!this.el || peer.isSupplier())
                return;
            var unread = peer.messages.filter(function (m) {
                return m.get("is_internal") === true && String(m.get("author_id")) === String(peer.id) && Number(m.get("status")) === 1;
            }).length;
            this.el.chats.visible = unread > 0;
            this.el.chats.message.text = unread > 9 ? "+9" : String(unread);
        },

        onChangeLikes: function () {
            if (!this.el)
                return;
            this.el.likes.visible = true;
            this.el.likes.value.text = "\uf004 " + this.model.get("likes");
        },

        onUpdateStreams: function (collection) {
            if (collection)
                this.logAction("onUpdateStreams");
            if (!this.el)
                return;
            var n = this.model.streams.length;
            this.el.streams.visible = n > 0;
            this.el.streams.info.text = String(n);
            // Without streams no level comes any more to undo a loudness zoom.
            if (n === 0 && !this.zoom)
                this.onAudioVisualizer({ decibels: 0 });
        },

        onAudioVisualizer: function (data) {
            if (!this.el || this.state !== status.MINIMIZED || !data)
                return;
            var decibels = Number(data.decibels);
            if (decibels > 0.7 && this.zoom) {
                this.zoom = false;
                this.el.animateScale(1, 1.3);
                this.el.z = this.appmodel.peers.length + 1;
            } else if (decibels < 0.65 && !this.zoom) {
                this.zoom = true;
                this.el.animateScale(1.3, 1);
                this.el.z = 0;
            }
        },

        onGetAnimation: function (message) {
            var room = this.room();
            if (room && room.channel && room.channel.publicities)
                room.channel.publicities.setAnimation(message);
        },

        onChangeSelect: function () {
            if (this.el)
                this.el.border.color = this.model.get("select") ? "#2a3942" : "#1f1f1f33";
        },

        // The peer's first stream (or the next promotional item) goes to the main area,
        // and the peer becomes the selected one.
        select: function () {
            console.log(this.TAG + ".select:");
            var peer = this.model;
            var publicities = this.appmodel.publicities;
            if (peer.streams.isEmpty()) {
                var room = this.room();
                var main = room && room.channel && room.channel.publicities;
                publicities.getNext(main ? main.publicity : null);
            } else if (peer.streams.findWhere({ select: true })) {
                var record = App_Publicities_Collection.getRawModel({ id: -peer.id, partner: peer.id }, { appmodel: this.appmodel });
                record.source = peer.streams.first();
                publicities.trigger("on.publicity", record);
            }
            peer.set("select", true);
            console.log(this.TAG + ".select: end");
        },

        tapHandler: function () {
            this.logAction("tapHandler");
            if (!this.el)
                return;
            if (this.state === status.MINIMIZED) {
                this.state = status.MAXIMIZED;
                this.el.enlarge(1.7);
                this.el.z = this.appmodel.peers.length + 50;
            } else {
                this.state = status.MINIMIZED;
                this.el.shrink(1.7);
                this.el.z = 0;
            }
        },

        chat: function () {
            var room = this.room();
            if (!room || !room.chats)
                return;
            if (room.channel && room.channel.el)
                room.channel.el.chat.color = "#05a884";
            room.chats.show();
            var row = room.chats.peers && room.chats.peers.el && room.chats.peers.el.getItemView(this.model.id);
            if (row)
                row.select();
        },

        like: function () {
            this.logAction("like");
            new Channel_Animation_Like({ res_id: this.model.id }, { appmodel: this.appmodel }).save();
        },

        destroy: function () {
            console.log(this.TAG + ".destroy:");
            this.stopListening();
            if (this.el)
                this.el.tapTimer.stop();
            if (this.streams)
                this.streams.destroy();
            this.streams = null;
            this.removeView();
            console.log(this.TAG + ".destroy: end");
        }
    }, {
        status: status
    });
    return Channel_Peer_View;
});
