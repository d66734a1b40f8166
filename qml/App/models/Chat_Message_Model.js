// One chat message. Its date arrives in UTC and is shown in the user's own time zone.
define(["underscore", "moment", "App/models/App_Base_Record", "moment-timezone"],
function (_, moment, App_Base_Record) {
    var LOCAL_FORMAT = "YYYY-MM-DD HH:mm A";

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
        },

        // Every date that comes in (at creation, from a merge by id, a fetch or a plain
        // set) is the server's UTC text and is shown in local time; a date that is already
        // local text stays as it is, so setting a message's own attributes back is harmless.
        set: function (key, value, options) {
            if (key === null || key === undefined)
                return this;
            var attributes;
            if (typeof key === "object") {
                attributes = key;
                options = value;
            } else {
                attributes = {};
                attributes[key] = value;
            }
            if (attributes.date && !this.isLocalDate(attributes.date)) {
                attributes = _.extend({}, attributes);
                attributes.date = this.localDate(attributes.date, options);
            }
            return App_Base_Record.prototype.set.call(this, attributes, options);
        },

        isLocalDate: function (text) {
            return typeof text === "string" && moment(text, LOCAL_FORMAT, true).isValid();
        },

        // Before initialize (the first set of the constructor) the application model is
        // only in the options.
        localDate: function (utcText, options) {
            var appmodel = this.appmodel || (options && options.appmodel) || (this.collection && this.collection.appmodel);
            var supplier = appmodel && appmodel.peers && appmodel.peers.getSupplier();
            var zone = supplier && supplier.get("tz");
            var date = moment.utc(utcText);
            if (zone && moment.tz.zone(zone))
                date = date.tz(zone);
            return date.format(LOCAL_FORMAT);
        }
    }, {
        SENDED: 0,
        RECEIVED: 1,
        VIEWED: 2
    });
});
