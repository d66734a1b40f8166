// The private chat with one peer (or the user's own, with the chatbot mark): shown while
// that peer is selected, its history read from the server when it opens, and the viewed
// acknowledgement of what the peer wrote while PRIVATE is open.
define(["underscore", "Room/views/Chat_Core_View"], function (_, Chat_Core_View) {
    var PRIVATE = 2, RECEIVED = 1;
    return Chat_Core_View.extend({
        TAG: "Chat_Private_View",

        initialize: function () {
            Chat_Core_View.prototype.initialize.apply(this, arguments);
            var peer = this.peer();
            this.listenTo(peer.messages, "update", this.onUpdateMessage);
            this.listenTo(peer, "unselect", this.hide);
            this.listenTo(peer, "select", this.show);
        },

        render: function (slot) {
            Chat_Core_View.prototype.render.apply(this, arguments);
            if (!this.el)
                return this;
            var peer = this.peer();
            this.el.info.text = String(peer.get("name") || "");
            this.el.chatbot.visible = peer.isSupplier();
            this.loadHistory();
            return this;
        },

        // The history comes first, in its own order (oldest first), then what the
        // collection held before and what arrived meanwhile, each message once: what is
        // listed while the history loads moves below it when it comes. The history only
        // adds and merges: nothing already received is dropped.
        loadHistory: function () {
            var self = this;
            this.listPresent();
            this.peer().messages.fetch({
                appmodel: this.appmodel,
                remove: false,
                merge: true,
                success: function (collection, response) {
                    self.listHistory(_.isArray(response) ? response : []);
                },
                error: function (collection, response) {
                    console.log(self.TAG + ".loadHistory: history of " + self.peer().id + " unavailable (" + (response && response.status) + ")");
                    self.listHistory([]);
                }
            });
        },

        listHistory: function (records) {
            if (!this.el)
                return;
            this.appendDue();
            var messages = this.peer().messages;
            var rows = this.el.chat_message_collection;
            var at = 0; // rows above are the history, in order
            _.each(records, function (record) {
                var message = _.isObject(record) ? messages.get(record.id) : null;
                if (!message || !this.matches(message))
                    return;
                if (!this.isListed(message)) {
                    if (this.listAt(message, at))
                        ++at;
                    return;
                }
                var from = this.rowOf(String(message.id), at);
                if (from < 0)
                    return; // listed above already: the history named it twice
                if (from > at)
                    rows.move(from, at, 1);
                ++at;
            }, this);
            this.listPresent();
            this.onUpdateMessage();
        },

        // What the peer wrote to the user, received and not viewed yet.
        wantsAcknowledgement: function (message) {
            return Number(message.get("status")) === RECEIVED && message.get("is_internal") === true
                && String(message.get("author_id")) === String(this.peer().id);
        },

        // Decided at the end of the turn (acknowledging).
        onUpdateMessage: function () {
            this.acknowledge();
        },

        acknowledging: function () {
            return this.panelOn(PRIVATE) && this.peer().get("select") === true;
        }
    });
});
