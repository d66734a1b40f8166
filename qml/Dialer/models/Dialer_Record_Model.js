// A call request: the receiver asks the emitter for its streams.
define(["underscore", "App/models/App_Base_Record"], function (_, App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Dialer_Record_Model",
        path: "/dialers",
        defaults: {
            emit: 0,
            receive: 0,
            passroom: "",
            status: "",
            type: "stream"
        },

        initialize: function (attributes, options) {
            App_Base_Record.prototype.initialize.apply(this, arguments);
            var peers = this.appmodel && this.appmodel.peers;
            this.epeer = peers ? peers.get(this.get("emit")) || null : null;
            this.rpeer = peers ? peers.get(this.get("receive")) || null : null;
        },

        // Receiver side: the emitter is asked for its streams on its namespace.
        call: function () {
            console.log(this.TAG + ".call: " + this.get("emit"));
            this.epeer.call(this.toJSON());
        },

        // Emitter side: both ends loaded, the receiver gets an offer of all our streams.
        reply: function () {
            var self = this;
            var peers = this.appmodel.peers;
            console.log(this.TAG + ".reply: " + this.get("receive"));
            peers.getModel({ id: this.get("emit") }, function (error) {
                if (error)
                    return console.log(self.TAG + ".reply: emitter " + self.get("emit") + " could not be loaded");
                peers.getModel({ id: self.get("receive") }, function (failure, receiver) {
                    if (failure || !receiver)
                        return console.log(self.TAG + ".reply: receiver " + self.get("receive") + " could not be loaded");
                    self.rpeer = receiver;
                    receiver.reply();
                });
            });
        },

        reject: function () {
            return this.save({ status: "reject" }, { patch: true });
        },

        discard: function () {
            return this.save({ status: "discard" }, { patch: true });
        }
    }, {
        type: { CHANNEL: "channel", STREAM: "stream" }
    });
});
