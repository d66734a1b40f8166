// One field of a form: its description as attributes, and the record it edits (`parent`).
// Saving writes straight into the parent; the screen decides when the parent is stored.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.Model.extend({
        TAG: "Field_Record_Model",
        defaults: {
            name: "none",
            type: "text",
            value: "none",
            "data-label": true,
            "data-disabled": false,
            "data-edit": true,
            "data-action": false,
            "data-translation": true,
            "data-checked": false,
            "data-module": "module",
            "data-select-source": "name",
            "class": "form-control hide"
        },

        initialize: function (attributes, options) {
            this.parent = (options && options.parent) || null;
        },

        // The label above the field: `data-label` when it is a text, else the field's name.
        label: function () {
            var label = this.get("data-label");
            return typeof label === "string" ? label : String(this.get("name"));
        },

        save: function (attributes) {
            if (this.parent)
                this.parent.set(attributes);
            return true;
        }
    });
});
