// One chat message. Its date arrives in UTC and is shown in the user's own time zone.
define(["underscore", "moment", "App/models/App_Base_Record", "moment-timezone"],
function (_, moment, App_Base_Record) {
    var LOCAL_FORMAT = "YYYY-MM-DD HH:mm A";
    // Only text of this shape can be local text; the strict parse is kept for that.
    var LOCAL_SHAPE = /^\d{4}-\d\d-\d\d \d\d:\d\d [AaPp]/;
    // The server's usual UTC text, read by hand: moment is kept for anything else.
    var UTC_SHAPE = /^(\d{4})-(\d\d)-(\d\d)[ T](\d\d):(\d\d)(?::(\d\d)(?:\.\d+)?)?(?:Z|[+-]00:?00)?$/;
    var DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
    // Time-zone rules by name (null for a name moment-timezone does not know).
    var zones = {};
    // Local texts by zone, locale and UTC text: a busy chat's messages share a few
    // dates (the server's clock has seconds). Emptied when full.
    var LOCAL_TEXTS_MAX = 512;
    var localTexts = {};
    var localTextCount = 0;
    var DEFAULTS = {
        message_type: "text",
        body: "",
        is_internal: true,
        res_id: null,
        author_id: null,
        subject: "",
        date: null,
        status: 0
    };
    var DEFAULT_KEYS = _.keys(DEFAULTS);
    // What a record keeps of its attributes before the last change, once it is over.
    var NOTHING = Object.freeze({});

    function zoneOf(name) {
        if (!_.has(zones, name))
            zones[name] = moment.tz.zone(name) || null;
        return zones[name];
    }

    function pad(n, width) {
        var text = String(n);
        while (text.length < width)
            text = "0" + text;
        return text;
    }

    // Milliseconds since the epoch of a valid UTC text of the usual shape, else NaN.
    function parseUtc(text) {
        var m = UTC_SHAPE.exec(text);
        if (!m)
            return NaN;
        var year = +m[1], month = +m[2], day = +m[3], hour = +m[4], minute = +m[5], second = m[6] ? +m[6] : 0;
        var leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
        if (month < 1 || month > 12 || day < 1 || day > (month === 2 && !leap ? 28 : DAYS[month - 1])
            || hour > 23 || minute > 59 || second > 59)
            return NaN;
        return Date.UTC(year, month - 1, day, hour, minute, second);
    }

    return App_Base_Record.extend({
        TAG: "Chat_Message_Model",
        path: "/peers/message",
        defaults: DEFAULTS,

        // What the model base does at creation, without the first set's clones, equality
        // checks and change events, which nobody can hear yet: a busy chat makes
        // hundreds of these a minute. Parsing or validating options take the base's way.
        constructor: function (attributes, options) {
            if (options && (options.parse || options.validate))
                return App_Base_Record.apply(this, arguments);
            var current = Object.assign({}, attributes);
            for (var i = 0; i < DEFAULT_KEYS.length; ++i) {
                var key = DEFAULT_KEYS[i];
                if (current[key] === undefined)
                    current[key] = DEFAULTS[key];
            }
            if (current.date && !this.isLocalDate(current.date))
                current.date = this.localDate(current.date, options);
            this.cid = _.uniqueId(this.cidPrefix);
            if (options && options.collection)
                this.collection = options.collection;
            this.attributes = current;
            this.id = current[this.idAttribute];
            this._previousAttributes = NOTHING;
            this.changed = NOTHING;
            this.initialize.apply(this, arguments);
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
            var result = App_Base_Record.prototype.set.call(this, attributes, options);
            // Once the change events have gone out, nobody asks what the attributes were:
            // a busy chat would otherwise keep a second copy of every record's attributes.
            if (!this._changing) {
                this._previousAttributes = NOTHING;
                this.changed = NOTHING;
            }
            return result;
        },

        isLocalDate: function (text) {
            return typeof text === "string" && LOCAL_SHAPE.test(text) && moment(text, LOCAL_FORMAT, true).isValid();
        },

        // Before initialize (the first set of the constructor) the application model is
        // only in the options.
        localDate: function (utcText, options) {
            var appmodel = this.appmodel || (options && options.appmodel) || (this.collection && this.collection.appmodel);
            var supplier = appmodel && appmodel.peers && appmodel.peers.getSupplier();
            var name = supplier && supplier.get("tz");
            var zone = name ? zoneOf(name) : null;
            var key = typeof utcText === "string" && utcText.length <= 40 ? (name || "") + "|" + moment.locale() + "|" + utcText : null;
            if (key !== null && _.has(localTexts, key))
                return localTexts[key];
            var at = typeof utcText === "string" ? parseUtc(utcText) : NaN;
            if (isNaN(at)) {
                var date = moment.utc(utcText);
                return (zone ? date.tz(name) : date).format(LOCAL_FORMAT);
            }
            // The zone's offset counts minutes west of UTC.
            var local = new Date(zone ? at - zone.utcOffset(at) * 60000 : at);
            var hour = local.getUTCHours(), minute = local.getUTCMinutes();
            var text = pad(local.getUTCFullYear(), 4) + "-" + pad(local.getUTCMonth() + 1, 2) + "-" + pad(local.getUTCDate(), 2)
                + " " + pad(hour, 2) + ":" + pad(minute, 2) + " " + moment.localeData().meridiem(hour, minute, false);
            if (key === null)
                return text;
            if (localTextCount >= LOCAL_TEXTS_MAX) {
                localTexts = {};
                localTextCount = 0;
            }
            localTexts[key] = text;
            ++localTextCount;
            return text;
        }
    }, {
        SENDED: 0,
        RECEIVED: 1,
        VIEWED: 2
    });
});
