// One chat message. Its date arrives in UTC and is shown in the user's own time zone.
define(["underscore", "moment", "App/models/App_Base_Record", "moment-timezone"],
function (_, moment, App_Base_Record) {
    return App_Base_Record.extend({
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
            App_Base_Record.prototype.initialize.apply(this, arguments);
            this.file = (options && options.file) || null;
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
        }
    }, {
        SENDED: 0,
        RECEIVED: 1,
        VIEWED: 2
    });
});
