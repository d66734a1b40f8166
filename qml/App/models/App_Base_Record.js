// What every record of the program shares: the application model and paths on the
// application server.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.Model.extend({
        TAG: "App_Base_Record",
        path: "",

        initialize: function (attributes, options) {
            this.appmodel = (options && options.appmodel) || (this.collection && this.collection.appmodel);
        },

        urlRoot: function () {
            return this.appmodel.url() + this.path;
        }
    });
});
