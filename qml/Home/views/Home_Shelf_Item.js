// One channel tile: picture, name, status dot and message badge; a tap enters the room.
define(["underscore", "Home/views/Home_Base_View", "Home/views/Home_Room_Entry"],
function (_, Home_Base_View, Home_Room_Entry) {
    var PICTURE = { name: "image", res_model: "res.partner" };

    return Home_Base_View.extend({
        TAG: "Home_Shelf_Item",

        // Run by the tile when it completes, after it has set `el` to itself. A tile made
        // again after scrolling renders from the picture already held.
        render: function () {
            var tile = this.el;
            if (!tile)
                return this;
            var record = this.model;
            var name = record.get("name");
            tile.name = name === undefined || name === null || name === "" ? " " : String(name);
            var colour = record.getStatusColor();
            if (colour)
                tile.status = colour;
            tile.presence = String(record.get("status") || "");
            var messages = Number(record.get("messages"));
            tile.chats = messages > 0 ? (messages > 9 ? "+9" : String(messages)) : "";
            var id = Number(record.id);
            if (id < 1) {
                tile.placeholder = true;
                return this;
            }
            this.lookUpPicture();
            return this;
        },

        // The picture is asked for once per record (also while a lookup is on its way); a
        // tile bound later shows what the answer gave.
        lookUpPicture: function () {
            if (this.picture !== undefined) {
                if (this.picture && this.el)
                    this.el.picture = this.picture;
                return;
            }
            if (this.pictureAsked)
                return;
            this.pictureAsked = true;
            var self = this;
            var id = Number(this.model.id);
            this.model.attachments.getModel(_.extend({ res_id: id }, PICTURE), function (error, attachment) {
                self.picture = !error && attachment && Number(attachment.id) > 0 ? attachment.path() : "";
                if (self.picture && self.el)
                    self.el.picture = self.picture;
            });
        },

        // The tile lets go of this view when its delegate is destroyed.
        release: function (tile) {
            if (this.el === tile)
                this.el = null;
        },

        select: function (origin) {
            if (origin)
                this.logAction("select");
            var id = Number(this.model.id);
            if (id > 0)
                Home_Room_Entry.enter(this.appmodel, id, this.TAG);
        }
    });
});
