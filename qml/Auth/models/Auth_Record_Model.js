// The sign-in record. User name and password are kept between runs through the host
// bridge, which puts the password in the platform's credential store.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.Model.extend({
        TAG: "Auth_Record_Model",
        defaults: {
            name: "",
            username: "",
            password: "",
            email: "",
            supplier: true,
            source: "app"
        },

        initialize: function (attributes, options) {
            this.appmodel = options && options.appmodel;
            this.set({
                username: window.getSetting("username"),
                password: window.getSetting("password")
            }, { silent: true });
        },

        urlRoot: function () {
            return this.appmodel.url() + "/auth";
        },

        storeCredentials: function (username, password) {
            window.setSetting("username", username || "");
            window.setSetting("password", password || "");
        },

        save: function (attributes, options) {
            this.storeCredentials(this.get("username"), this.get("password"));
            return Backbone.Model.prototype.save.call(this, attributes, options);
        },

        destroy: function (options) {
            this.storeCredentials("", "");
            return Backbone.Model.prototype.destroy.call(this, options);
        },

        // Signed out: the record starts again from its defaults, so that the next sign-in
        // is again the user's own record.
        forget: function () {
            this.clear({ silent: true });
            this.set(_.result(this, "defaults"), { silent: true });
        }
    });
});
