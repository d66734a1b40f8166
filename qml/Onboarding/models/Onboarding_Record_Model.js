// The first-run flag, kept in the host settings instead of on the server.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.Model.extend({
        TAG: "Onboarding_Record_Model",
        defaults: { is_firsttime: "true" },

        initialize: function () {
            this.fetch();
            if (!this.get("is_firsttime"))
                this.set("is_firsttime", "true");
        },

        sync: function (method, model, options) {
            if (method === "read") {
                _.each(_.keys(model.attributes), function (key) {
                    model.set(key, window.getSetting(key));
                });
            } else if (method === "create") {
                _.each(model.attributes, function (value, key) {
                    if (_.isString(value))
                        window.setSetting(key, value);
                });
            }
        }
    });
});
