// A form: field records whose addition renders the field's view into `column`, in the order
// of the descriptions. Removing a field (or resetting the form) takes its view away.
define(["underscore", "App/collections/App_Base_Collection", "Fields/models/Field_Record_Model",
        "Fields/views/Field_Record_View"],
function (_, App_Base_Collection, Field_Record_Model, Field_Record_View) {
    return App_Base_Collection.extend({
        TAG: "Field_Record_Collection",
        model: Field_Record_Model,

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            this.column = (options && options.column) || null;
            this.views = {};
            this.on("add", this.renderField, this);
            this.on("remove", this.removeField, this);
            this.on("reset", this.removeAllFields, this);
        },

        // A type without a view is not shown, and not an error.
        renderField: function (field) {
            var View = Field_Record_View[field.get("type")];
            if (!View)
                return;
            var view = new View({ model: field });
            this.views[field.cid] = view;
            view.render(this.column);
        },

        removeField: function (field) {
            var view = this.views[field.cid];
            if (view)
                view.destroy();
            delete this.views[field.cid];
        },

        removeAllFields: function () {
            _.each(this.views, function (view) { view.destroy(); });
            this.views = {};
        },

        getView: function (field) {
            return (field && this.views[field.cid]) || null;
        },

        // The first field matching `properties`, or nothing; both are answers.
        getModel: function (properties, callback) {
            var found = this.findByAttributes(properties);
            if (callback)
                callback(null, found);
            return found;
        }
    });
});
