// One peer of the list strip: picture and status dot; a tap enters its room.
define(["underscore", "Home/views/Home_Base_View", "Home/views/Home_Room_Entry"],
function (_, Home_Base_View, Home_Room_Entry) {
    var PICTURE = { name: "image", res_model: "res.partner" };

    return Home_Base_View.extend({
        TAG: "Home_List_Item",

        render: function () {
            var tile = this.el;
            if (!tile)
                return this;
            var colour = this.model.getStatusColor();
            if (colour)
                tile.status = colour;
            tile.presence = String(this.model.get("status") || "");
            tile.name = String(this.model.get("name") || "");
            var self = this;
            this.model.attachments.getModel(_.extend({ res_id: this.model.id }, PICTURE), function (error, attachment) {
                if (!error && attachment && Number(attachment.id) > 0 && self.el === tile)
                    tile.picture = attachment.path();
            });
            return this;
        },

        release: function (tile) {
            if (this.el === tile)
                this.el = null;
        },

        select: function () {
            this.logAction("select");
            Home_Room_Entry.enter(this.appmodel, this.model.id, this.TAG);
        }
    });
});
