define(["underscore", "App/collections/App_Base_Collection", "App/models/Chat_Message_Model"],
function (_, App_Base_Collection, Chat_Message_Model) {
    // Every received record passes these checks: plain code, no closures per record.
    function isId(value) {
        var type = typeof value;
        if (type !== "number" && (type !== "string" || value === ""))
            return false;
        var n = Number(value);
        return n > 0 && Math.floor(n) === n;
    }

    // A field the record leaves out keeps its default; one it has must be of its type.
    function absentOr(value, type) {
        return value === undefined || typeof value === type;
    }

    function wellTyped(record) {
        var status = record.status;
        var date = record.date;
        return absentOr(record.body, "string") && absentOr(record.message_type, "string")
            && absentOr(record.is_internal, "boolean") && absentOr(record.subject, "string")
            && (status === undefined || status === 0 || status === 1 || status === 2)
            && (date === undefined || date === null || typeof date === "string");
    }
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

        // The history the server answers: what is not a message of this peer's chats is
        // dropped, as on the socket.
        parse: function (response) {
            return _.isArray(response) ? this.kept(response) : [];
        },

        // Received messages (one or a list) merge by id with those already here.
        addMessages: function (attributes) {
            return this.set(attributes, { add: true, remove: false, merge: true, appmodel: this.appmodel });
        },

        // A new message record gets what it reads from the options (its list, the
        // application model, a file) without a copy of every option for each record.
        _prepareModel: function (attributes, options) {
            if (this._isModel(attributes) || !options || options.parse || options.validate)
                return App_Base_Collection.prototype._prepareModel.apply(this, arguments);
            return new this.model(attributes, { collection: this, appmodel: options.appmodel, file: options.file });
        },

        // The server's "getMessageSR" payload, {data: <message or list>}: records that are
        // not messages of this peer's chats are dropped with one line each.
        receive: function (payload) {
            var data = _.isObject(payload) && !_.isArray(payload) ? payload.data : undefined;
            var kept = this.kept(_.isArray(data) ? data : [data]);
            if (!kept.length)
                return [];
            if (kept.length === 1 && !this.comparator && !this.get(kept[0].id))
                return this.addNew(kept[0]);
            // The records this collection did not hold yet are news: the chats announce them.
            var fresh = _.filter(kept, function (record) { return !this.get(record.id); }, this);
            var added = this.addMessages(kept);
            var received = _.compact(_.map(fresh, function (record) { return this.get(record.id); }, this));
            if (received.length)
                this.trigger("received", received, this);
            return added;
        },

        // One new record, the usual payload of a busy chat: added as the library's set
        // adds it (the record's "add", then the collection's "update", then "received"),
        // without the set's generic work for merging, removing and sorting.
        addNew: function (record) {
            var options = { add: true, remove: false, merge: true, appmodel: this.appmodel };
            var model = this._prepareModel(record, options);
            if (!model)
                return [];
            this.models.push(model);
            this._addReference(model, options);
            this.length += 1;
            model.trigger("add", model, this, options);
            this.trigger("update", this, options);
            this.trigger("received", [model], this);
            return [model];
        },

        kept: function (records) {
            var kept = [];
            for (var i = 0; i < records.length; ++i) {
                var refused = this.refusal(records[i]);
                if (refused)
                    console.warn(this.TAG + ".receive: " + refused + ", dropped");
                else
                    kept.push(records[i]);
            }
            return kept;
        },

        // Why `record` is not a message of this peer's chats, or "".
        refusal: function (record) {
            if (record === null || typeof record !== "object" || _.isArray(record))
                return "not a message";
            if (!isId(record.id))
                return "message without a valid id";
            if (!isId(record.author_id) || !isId(record.res_id))
                return "message " + record.id + " without valid peers";
            if (!wellTyped(record))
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
