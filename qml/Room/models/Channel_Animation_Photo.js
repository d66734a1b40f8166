// A photo of the addressed peer's selected stream: the stream's view grabs a frame and
// the request goes out with it as `image`.
define(["underscore", "Room/models/Channel_Animation_Model"], function (_, Channel_Animation_Model) {
    return Channel_Animation_Model.extend({
        TAG: "Channel_Animation_Photo",

        initialize: function () {
            Channel_Animation_Model.prototype.initialize.apply(this, arguments);
            this.set("type", Channel_Animation_Model.type.PHOTO);
        },

        save: function (attributes, options) {
            if (this.get("image") !== undefined)
                return Channel_Animation_Model.prototype.save.apply(this, arguments);
            var peer = this.appmodel.peers.get(this.get("res_id"));
            if (!peer)
                return false;
            var stream = peer.streams.findWhere({ select: true });
            if (!stream)
                throw "Not stream select!";
            var self = this;
            stream.once("on.photo.ready", function (data) {
                if (!data) {
                    console.log(self.TAG + ".save: no frame was grabbed, nothing sent");
                    return;
                }
                self.set("image", data);
                Channel_Animation_Model.prototype.save.call(self);
            });
            stream.set("photo", true);
            return true;
        }
    });
});
