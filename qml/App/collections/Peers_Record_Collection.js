// The peer list: the peers this client is live with. Adding a peer connects it, removing
// it disconnects it, and dropping the whole list (sign-out) leaves every namespace.
define(["underscore", "App/collections/App_Base_Collection", "App/models/Peer_Record_Model"],
function (_, App_Base_Collection, Peer_Record_Model) {
    return App_Base_Collection.extend({
        TAG: "Peers_Record_Collection",
        model: Peer_Record_Model,
        path: "/peers",

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            // The user's own record, looked up for every message: found once, again
            // after any change that could move it (heard first, before the handlers
            // below, which look it up).
            this.supplierFound = false;
            this.supplier = null;
            this.on("add remove reset change:supplier", function () { this.supplierFound = false; }, this);
            this.pending = {};
            this.on("add", this.onAdd, this);
            this.on("remove", this.onRemove, this);
            this.on("reset", this.onReset, this);
            this.exclusiveFlag("select", "select", "unselect", false);
        },

        onAdd: function (peer) {
            peer.connect();
            if (peer.isSupplier())
                this.trigger("on.add.supplier", peer);
        },

        onRemove: function (peer) {
            peer.disconnect();
            if (peer.isSupplier())
                peer.trigger("on.rm.supplier", peer);
        },

        onReset: function (collection, options) {
            _.each(options.previousModels || [], function (peer) { peer.release(); });
        },

        getSupplier: function () {
            if (!this.supplierFound) {
                this.supplier = this.findWhere({ supplier: true }) || null;
                this.supplierFound = true;
            }
            return this.supplier;
        },

        hasSupplier: function () {
            return this.getSupplier() !== null;
        },

        // With an id: the listed peer, or the peer fetched from the server and added.
        // Lookups of one id that overlap share the one fetch and the one listed record.
        // Without an id: the first listed match; nothing is loaded.
        getModel: function (attributes, callback) {
            callback = callback || function () {};
            attributes = attributes || {};
            if (attributes.id === undefined || attributes.id === null)
                return App_Base_Collection.prototype.getModel.call(this, attributes, callback);
            var listed = this.get(attributes.id);
            if (listed) {
                callback(null, listed);
                return listed;
            }
            var id = String(attributes.id);
            if (this.pending[id]) {
                this.pending[id].push(callback);
                return null;
            }
            var self = this;
            var waiting = this.pending[id] = [callback];
            var peer = new Peer_Record_Model(attributes, { appmodel: this.appmodel });
            peer.fetch({
                success: function () {
                    delete self.pending[id];
                    var added = self.get(peer.id) || self.add(peer);
                    _.each(waiting, function (cb) { cb(null, added); });
                },
                error: function (model, response) {
                    delete self.pending[id];
                    console.log(self.TAG + ".getModel: peer " + id + " could not be loaded (" + response.status + ")");
                    _.each(waiting, function (cb) { cb(response, null); });
                }
            });
            return null;
        }
    });
});
