define(["underscore", "App/collections/App_Base_Collection", "App/models/Chat_Message_Model"],
function (_, App_Base_Collection, Chat_Message_Model) {
    return App_Base_Collection.extend({
        TAG: "Chat_Message_Collection",
        model: Chat_Message_Model,

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            options = options || {};
            this.peer = options.peer;
            this.listmodel = options.listmodel || null;
        },

        url: function () {
            return this.appmodel.url() + "/peers/" + this.peer.get("id") + "/messages";
        },

        // Received messages (one or a list) merge by id with those already here.
        addMessages: function (attributes) {
            return this.add(attributes, { merge: true, appmodel: this.appmodel });
        },

        // The server's "getMessageSR" payload, {data: <message or list>}: records that are
        // not messages of this peer's chats are dropped with one line each.
        receive: function (payload) {
            var data = _.isObject(payload) && !_.isArray(payload) ? payload.data : undefined;
            var records = _.isArray(data) ? data : [data];
            var kept = _.filter(records, function (record) {
                var refused = this.refusal(record);
                if (refused)
                    console.warn(this.TAG + ".receive: " + refused + ", dropped");
                return !refused;
            }, this);
            if (!kept.length)
                return [];
            // The records this collection did not hold yet are news: the chats announce them.
            var fresh = _.filter(kept, function (record) { return !this.get(record.id); }, this);
            var added = this.addMessages(kept);
            var received = _.compact(_.map(fresh, function (record) { return this.get(record.id); }, this));
            if (received.length)
                this.trigger("received", received, this);
            return added;
        },

        // Why `record` is not a message of this peer's chats, or "".
        refusal: function (record) {
            if (!_.isObject(record) || _.isArray(record))
                return "not a message";
            var id = function (value) {
                var n = Number(value);
                return (_.isNumber(value) || (_.isString(value) && value !== "")) && n > 0 && Math.floor(n) === n;
            };
            if (!id(record.id))
                return "message without a valid id";
            if (!id(record.author_id) || !id(record.res_id))
                return "message " + record.id + " without valid peers";
            // Fields the record leaves out keep their defaults; those it has are checked.
            var has = function (key) { return record[key] !== undefined; };
            if ((has("body") && !_.isString(record.body)) || (has("message_type") && !_.isString(record.message_type))
                || (has("is_internal") && !_.isBoolean(record.is_internal)) || (has("subject") && !_.isString(record.subject))
                || (has("status") && !_.contains([0, 1, 2], record.status))
                || (has("date") && record.date !== null && !_.isString(record.date)))
                return "message " + record.id + " with fields of the wrong type";
            var own = this.appmodel && this.appmodel.peers && this.appmodel.peers.getSupplier();
            var ownId = own ? String(own.id) : null;
            var peerId = String(this.peer.id);
            var author = String(record.author_id), addressee = String(record.res_id);
            var ours;
            if (record.is_internal === false)
                ours = peerId === ownId;
            else
                ours = (author === peerId && addressee === ownId) || (author === ownId && addressee === peerId);
            return ours ? "" : "message " + record.id + " is not between this user and peer " + peerId;
        }
    });
});
