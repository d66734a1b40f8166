define(["underscore", "App/collections/App_Base_Collection", "App/models/List_Record_Model"],
function (_, App_Base_Collection, List_Record_Model) {
    return App_Base_Collection.extend({
        TAG: "Lists_Models_Collection",
        model: List_Record_Model,
        path: "/lists",

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            this.exclusiveFlag("select", "select", "unselect", true);
        }
    });
});
