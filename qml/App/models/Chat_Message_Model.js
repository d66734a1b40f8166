// One chat message. Its date arrives in UTC and is shown in the user's own time zone.
define(["underscore", "backbone", "moment", "moment-timezone"], function (_, Backbone, moment) {
    return Backbone.Model.extend({
        TAG: "Chat_Message_Model",
        path: "/peers/message",
        defaults: {
            message_type: "text",
            body: "",
            is_internal: true,
            res_id: null,
            author_id: null,
            subject: "",
            date: null,
            status: 0
        },

        initialize: function (attributes, options) {
            options = options || {};
            this.appmodel = options.appmodel || (this.collection && this.collection.appmodel);
            this.file = options.file || null;
            if (this.get("date"))
                this.set("date", this.localDate(this.get("date")), { silent: true });
        },

        localDate: function (utcText) {
            var supplier = this.appmodel && this.appmodel.peers && this.appmodel.peers.getSupplier();
            var zone = supplier && supplier.get("tz");
            var date = moment.utc(utcText);
            if (zone && moment.tz.zone(zone))
                date = date.tz(zone);
            return date.format("YYYY-MM-DD HH:mm A");
        },

        urlRoot: function () {
            return this.appmodel.url() + this.path;
        }
    }, {
        SENDED: 0,
        RECEIVED: 1,
        VIEWED: 2
    });
});
