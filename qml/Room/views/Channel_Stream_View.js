// One stream of a tile: binds the stream record to the media layer, relays its sound
// level and grabs still frames for photos.
define(["underscore", "Room/views/Room_Base_View"], function (_, Room_Base_View) {
    return Room_Base_View.extend({
        TAG: "Channel_Stream_View",

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.listenTo(this.model, "change:photo", this.onPhoto);
            this.listenTo(this.model, "change:record", this.onRecord);
            this.listenTo(this.model, "unselect", this.hide);
            this.listenTo(this.model, "select", this.show);
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            var item = this.createItem(slot, { visible: this.model.get("select") === true });
            if (item)
                console.log(this.TAG + ".render: stream " + this.model.id + " shows " + (item.kind || "nothing"));
            console.log(this.TAG + ".render: end");
            return this;
        },

        onAudioVisualizer: function (json) {
            var level;
            try {
                level = JSON.parse(json);
            } catch (e) {
                console.log(this.TAG + ".onAudioVisualizer: level is not JSON, dropped");
                return;
            }
            this.model.trigger("on.audio.visualizer", level);
        },

        onPhoto: function () {
            if (!this.model.get("photo") || !this.el)
                return;
            var record = this.model;
            var grabbed = this.el.video.grabToImage(function (result) {
                var date = new Date().toISOString().substring(0, 10);
                record.trigger("on.photo.ready", window.setPhoto(result, date + ".png"));
            });
            if (!grabbed) {
                console.log(this.TAG + ".onPhoto: the frame could not be grabbed");
                record.trigger("on.photo.ready", "");
            }
            record.set("photo", false, { silent: true });
        },

        // Recording is not offered in the Room.
        onRecord: function () {},

        destroy: function () {
            if (this.el && this.model.videooutput === this.el.video)
                this.model.videooutput = null;
            if (this.el)
                this.el.stream.source = null;
            this.removeView();
        }
    });
});
