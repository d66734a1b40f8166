// The signed-in user's own promotional items, mirrored into the page's list model.
define(["underscore", "App/collections/App_Base_Collection", "Publicities/models/Publicity_Record_Model"],
function (_, App_Base_Collection, Publicity_Record_Model) {
    return App_Base_Collection.extend({
        TAG: "Publicities_Models_Collection",
        model: Publicity_Record_Model,
        path: "/publicities",

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            this.listmodel = null;
            this.on("add", this.mirrorAdd, this);
            this.on("remove", this.mirrorRemove, this);
            this.on("reset", this.mirrorReset, this);
        },

        // The list model holds plain attributes; tags go as text, a ListModel keeps no arrays.
        mirrorAdd: function (record) {
            if (this.listmodel)
                this.listmodel.append({ id: record.id, comment: String(record.get("comment") || "") });
        },

        mirrorRemove: function (record, collection, options) {
            if (this.listmodel && options && options.index >= 0 && options.index < this.listmodel.count)
                this.listmodel.remove(options.index);
        },

        mirrorReset: function () {
            if (!this.listmodel)
                return;
            this.listmodel.clear();
            this.each(this.mirrorAdd, this);
        }
    });
});
