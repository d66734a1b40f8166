// The members of one list: peer records that are not connected, mirrored into the QML
// list model that the list view supplies.
define(["underscore", "App/collections/App_Base_Collection", "App/models/Peer_Record_Model"],
function (_, App_Base_Collection, Peer_Record_Model) {
    return App_Base_Collection.extend({
        TAG: "List_Peers_Collection",
        model: Peer_Record_Model,
        path: "/peers",

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            this.listmodel = (options && options.listmodel) || null;
            this.on("add", function (peer) {
                if (this.listmodel)
                    this.listmodel.append(peer.toJSON());
            }, this);
            this.on("remove", function (peer, collection, options) {
                if (this.listmodel)
                    this.listmodel.remove(options.index);
            }, this);
            this.on("reset", function () {
                if (this.listmodel)
                    this.listmodel.clear();
            }, this);
        },

        getModel: function (attributes, callback) {
            return this.findOrFetch(attributes, callback);
        }
    });
});
