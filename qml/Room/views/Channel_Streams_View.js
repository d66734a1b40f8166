// The streams of one peer's tile: one stream view per stream record; the newest stream,
// or the one the stream badge steps to, is the visible one.
define(["underscore", "Room/views/Room_Base_View", "Room/views/Channel_Stream_View"],
function (_, Room_Base_View, Channel_Stream_View) {
    return Room_Base_View.extend({
        TAG: "Channel_Streams_View",

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.items = {};
            this.listenTo(this.model.streams, "add", this.onAdd);
            this.listenTo(this.model.streams, "remove", this.onRemove);
            this.listenTo(this.model.streams, "reset", this.onReset);
        },

        render: function (slot) {
            if (!this.createItem(slot))
                return this;
            var streams = this.model.streams;
            streams.each(this.onAdd, this);
            if (streams.length)
                streams.last().set("select", true);
            return this;
        },

        onAdd: function (stream) {
            if (!this.el || this.items[stream.cid])
                return;
            var view = new Channel_Stream_View({ model: stream }, this.appmodel);
            this.items[stream.cid] = view;
            view.render(this.el.channel_stream_view);
            stream.set("select", true);
        },

        onRemove: function (stream) {
            var view = this.items[stream.cid];
            if (!view)
                return;
            delete this.items[stream.cid];
            view.destroy();
        },

        // A reset (the peer stopped streaming) drops every view whose stream went.
        onReset: function (collection, options) {
            _.each(options && options.previousModels || [], this.onRemove, this);
        },

        next: function () {
            this.logAction("next");
            var streams = this.model.streams;
            if (streams.isEmpty())
                return;
            var selected = streams.findWhere({ select: true });
            var target = !selected ? streams.first() : streams.at((streams.indexOf(selected) + 1) % streams.length);
            if (target === selected)
                return;
            target.set("select", true);
        },

        // Empties the peer's streams; the user's own captures also stop, so nothing keeps
        // capturing once the Room is gone.
        destroy: function () {
            var peer = this.model;
            var removed = peer.streams.toArray();
            peer.streams.remove(removed);
            _.each(_.values(this.items), function (view) { view.destroy(); });
            this.items = {};
            if (peer.isSupplier())
                _.each(removed, function (stream) { stream.stop(); });
            this.removeView();
        }
    });
});
