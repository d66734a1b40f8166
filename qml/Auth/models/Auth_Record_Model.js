// The sign-in record. User name and password are kept between runs through the host
// bridge, which puts the password in the platform's credential store.
define(["underscore", "backbone", "App/models/App_Base_Record"], function (_, Backbone, App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Auth_Record_Model",
        path: "/auth",
        defaults: {
            name: "",
            username: "",
            password: "",
            email: "",
            supplier: true,
            source: "app"
        },

        initialize: function (attributes, options) {
            App_Base_Record.prototype.initialize.apply(this, arguments);
            this.set({
                username: window.getSetting("username"),
                password: window.getSetting("password")
            }, { silent: true });
        },

        storeCredentials: function (username, password) {
            window.setSetting("username", username || "");
            window.setSetting("password", password || "");
        },

        // The credentials are kept once the server took them: the values this sign-in
        // used (a token from the command line included), never the ones from before.
        save: function (attributes, options) {
            var self = this;
            options = _.extend({}, options);
            var success = options.success;
            options.success = function (model, response, callOptions) {
                self.storeCredentials(self.get("username"), self.get("password"));
                if (success)
                    success.call(this, model, response, callOptions);
            };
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
