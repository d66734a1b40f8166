// The public chat of the Room: everybody's public messages, which arrive on the user's
// own namespace, and the viewed acknowledgement while PUBLIC is open.
define(["underscore", "Room/views/Chat_Core_View"], function (_, Chat_Core_View) {
    var PUBLIC = 1, RECEIVED = 1;
    return Chat_Core_View.extend({
        TAG: "Chat_Public_View",

        initialize: function () {
            Chat_Core_View.prototype.initialize.apply(this, arguments);
            this.listenTo(this.peer().messages, "update", this.onUpdateMessage);
            this.listenTo(this.appmodel.peers, "update reset", this.setNumPeers);
        },

        render: function (slot) {
            Chat_Core_View.prototype.render.apply(this, arguments);
            if (!this.el)
                return this;
            this.listPresent();
            this.setNumPeers();
            return this;
        },

        // Received public messages of others, once PUBLIC is open.
        wantsAcknowledgement: function (message) {
            return Number(message.get("status")) === RECEIVED && message.get("is_internal") === false
                && String(message.get("author_id")) !== String(this.peer().id);
        },

        // Decided at the end of the turn (acknowledging).
        onUpdateMessage: function () {
            this.acknowledge();
        },

        acknowledging: function () {
            return this.panelOn(PUBLIC);
        },

        setNumPeers: function () {
            if (this.el)
                this.el.info.text = "Chatters: " + Math.max(0, this.appmodel.peers.length - 1);
        }
    });
});
