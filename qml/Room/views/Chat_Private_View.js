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

        // What the history brings is listed as it is added; what the collection held
        // before this chat existed is listed once the history is in. The history only
        // adds and merges: nothing already received is dropped.
        loadHistory: function () {
            var self = this;
            this.listPresent();
            this.peer().messages.fetch({
                appmodel: this.appmodel,
                remove: false,
                merge: true,
                success: function () {
                    if (self.el)
                        self.listPresent();
                },
                error: function (collection, response) {
                    console.log(self.TAG + ".loadHistory: history of " + self.peer().id + " unavailable (" + (response && response.status) + ")");
                }
            });
        },

        // What the peer wrote to the user, received and not viewed yet.
        wantsAcknowledgement: function (message) {
            return Number(message.get("status")) === RECEIVED && message.get("is_internal") === true
                && String(message.get("author_id")) === String(this.peer().id);
        },

        onUpdateMessage: function () {
            if (this.panelOn(PRIVATE) && this.peer().get("select") === true)
                this.acknowledge();
        }
    });
});
