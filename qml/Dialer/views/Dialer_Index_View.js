// The dialer has no page: it watches the peer list and starts the stream exchange. A
// viewer dials every streaming peer a moment after it learns of it; a streaming user
// answers every dial with an offer of its streams.
define(["underscore", "App/views/App_Module_View", "Dialer/collections/Dialer_Model_Collection"],
function (_, App_Module_View, Dialer_Model_Collection) {
    return App_Module_View.extend({
        TAG: "Dialer_Index_View",
        module: "Dialer",
        // Time between learning that a peer streams and dialling it.
        DIAL_DELAY: 5000,

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.dialers = new Dialer_Model_Collection([], { appmodel: appmodel });
            this.listenTo(appmodel.peers, "add", this.onStreaming);
            this.listenTo(appmodel.peers, "change:status", this.onStreaming);
            this.listenTo(appmodel.peers, "on.get.dialer.rse", this.onIncoming);
            this.listenTo(this.dialers, "add", this.onQueued);
        },

        render: function () {
            return this;
        },

        onStreaming: function (peer) {
            if (peer.isSupplier() || peer.get("status") !== "stream")
                return;
            var self = this;
            var id = peer.id;
            setTimeout(function () {
                var own = self.appmodel.peers.getSupplier();
                if (own)
                    self.dialers.add({ emit: id, receive: own.id }, { appmodel: self.appmodel });
            }, this.DIAL_DELAY);
        },

        // A dial from another client: answered only while we stream, and only when it
        // asks for our own streams on behalf of another peer.
        onIncoming: function (dialer) {
            var own = this.appmodel.peers.getSupplier();
            if (!own || own.get("status") !== "stream")
                return;
            if (!_.isObject(dialer) || String(dialer.emit) !== String(own.id) ||
                    !(Number(dialer.receive) > 0) || String(dialer.receive) === String(own.id)) {
                console.log(this.TAG + ".onIncoming: a dial that does not ask for our streams, dropped");
                return;
            }
            this.dialers.add(_.pick(dialer, "emit", "receive", "passroom", "status", "type"), { appmodel: this.appmodel });
        },

        onQueued: function (record) {
            if (!record.epeer) {
                console.log(this.TAG + ".onQueued: emitter " + record.get("emit") + " is gone, dial dropped");
                return;
            }
            if (record.epeer.isSupplier())
                record.reply();
            else
                record.call();
        },

        destroy: function () {
            this.stopListening();
            App_Module_View.prototype.destroy.apply(this, arguments);
        }
    });
});
