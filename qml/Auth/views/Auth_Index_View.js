// The Auth module: the sign-in page, sign-in with the stored or given credentials, the
// web sign-in methods, and sign-out.
define(["underscore", "App/views/App_Module_View", "Auth/models/Auth_Record_Model", "Auth/views/Auth_Phone_View"],
function (_, App_Module_View, Auth_Record_Model, Auth_Phone_View) {
    // The settings that go along with a sign-in; the deployment's secrets (analytics
    // keys, the STUN credential) and the other client-side settings stay here.
    var SIGN_IN_SETTINGS = ["res_id", "os", "mobile", "url", "max_shelf_items", "ga_session_id",
                            "ga_measurement_id", "version", "username", "password"];

    return App_Module_View.extend({
        TAG: "Auth_Index_View",
        module: "Auth",

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.model = new Auth_Record_Model({}, { appmodel: appmodel });
            this.modals = { phone: null };
        },

        render: function () {
            console.log(this.TAG + ".render:");
            if (!this.createPage())
                return this;
            this.page.progress.show({ message: this.t("auth.index.loading") });
            this.page.appleVisible = this.appmodel.get("os") === "ios";
            this.pushPage(this.page);
            this.page.progress.hide();
            // The background video waits for the page to be seen: not behind an automatic
            // sign-in that starts right after this render, which plays it only on failure.
            var self = this;
            _.defer(function () {
                if (!self.signingIn && self.page)
                    self.page.playVideo();
            });
            // The identity component sends phone codes through the application server.
            this.page.auth.url = this.appmodel.get("url");
            this.modals.phone = new Auth_Phone_View({ auth: this }, this.appmodel).render(this.page.phoneContainer);
            console.log(this.TAG + ".render: end");
            return this;
        },

        showProgress: function (key) {
            if (this.page)
                this.page.progress.show({ message: this.t(key) });
        },

        hideProgress: function () {
            if (this.page)
                this.page.progress.hide();
        },

        login: function () {
            console.log(this.TAG + ".login:");
            var self = this;
            this.showProgress("auth.index.login");
            this.setMessage("");
            this.signingIn = true;
            var tried = !!(this.model.get("username") || this.model.get("password")
                           || this.appmodel.get("username") || this.appmodel.get("password"));
            this.model.save(_.pick(this.appmodel.toJSON(), SIGN_IN_SETTINGS), {
                success: function () {
                    self.signingIn = false;
                    self.onSignedIn();
                },
                error: function (model, response, options) {
                    self.signingIn = false;
                    var message = self.failureMessage(response, options && options.textStatus, tried);
                    console.log(self.TAG + ".login: sign-in failed (" + (response ? response.status : "") + "): " + message);
                    self.setMessage(message);
                    self.hideProgress();
                    if (self.page)
                        self.page.playVideo();
                }
            });
            console.log(this.TAG + ".login: end");
        },

        // Tells a server that cannot be reached or does not answer from one that refused
        // the credentials. A refusal of nothing (no credentials stored yet) needs no words.
        failureMessage: function (response, textStatus, tried) {
            var status = response ? response.status : 0;
            var url = this.appmodel.url();
            if (textStatus === "timeout")
                return this.t("auth.index.noanswer").replace("%1", url);
            if (!status)
                return this.t("auth.index.unreachable").replace("%1", url);
            if (status === 401 || status === 403)
                return tried ? this.t("auth.index.refused") : "";
            return this.t("auth.index.failed").replace("%1", url).replace("%2", status);
        },

        setMessage: function (text) {
            if (this.page)
                this.page.message = text;
        },

        onSignedIn: function () {
            console.log(this.TAG + ".onSignedIn:");
            if (this.page)
                this.page.messaging.subscribe(this.model.get("password"));
            this.appmodel.peers.add(_.extend(this.model.toJSON(), { supplier: true }));
            this.appmodel.publicities.fetch({ appmodel: this.appmodel });
            this.appmodel.getModule("Publicities");
            // A home kept from before (a sign-in again after the connection-state screen)
            // comes back to the top; a new one pushes itself (and may enter a room at once).
            var kept = this.appmodel.modules.home;
            this.appmodel.getModule("Home");
            if (kept)
                kept.show();
            this.appmodel.getModule("Dialer");
            this.logAction("login");
            this.hideProgress();
            if (this.page)
                this.page.stopVideo();
            console.log(this.TAG + ".onSignedIn: end");
        },

        singIn: function (result) {
            this.logAction("singIn");
            try {
                this.model.set(JSON.parse(result));
            } catch (e) {
                console.log(this.TAG + ".singIn: the sign-in result is not JSON");
                return;
            }
            this.login();
        },

        signInWith: function (network) {
            this.logAction(network);
            this.page.auth.signIn({ url: this.appmodel.get("url"), network: network });
        },

        apple: function () { this.signInWith("apple"); },
        google: function () { this.signInWith("google"); },
        facebook: function () { this.signInWith("facebook"); },
        anonymous: function () { this.signInWith("anonymous"); },

        phone: function () {
            if (this.appmodel.get("mobile") && this.modals.phone) {
                this.logAction("phone");
                this.modals.phone.show();
                return;
            }
            this.signInWith("phone");
        },

        logout: function () {
            console.log(this.TAG + ".logout:");
            var self = this;
            this.logAction("singOut");
            // The home has closed itself: the sign-in page with its overlay is the screen
            // while the server answers.
            this.show();
            this.showProgress("auth.index.login");
            var password = this.model.get("password");
            this.model.destroy({
                success: function () {
                    if (self.page)
                        self.page.messaging.unSubscribe(password);
                    self.appmodel.peers.reset();
                    if (self.page) {
                        self.page.auth.signOut();
                        self.page.playVideo();
                    }
                    self.model.forget();
                    self.show();
                    self.hideProgress();
                    self.trigger("signedOut");
                },
                error: function (model, response) {
                    self.hideProgress();
                    console.log(self.TAG + ".logout: sign-out refused (" + (response && response.status) + ")");
                    // The user stays signed in: a home comes back in place of the closed one.
                    if (!self.appmodel.modules.home)
                        self.appmodel.getModule("Home");
                    self.trigger("error", response);
                }
            });
            console.log(this.TAG + ".logout: end");
        },

        // The phone form lives inside the page: it goes first, so that its bindings never
        // see the page without it.
        destroy: function () {
            if (this.modals.phone)
                this.modals.phone.destroy();
            this.modals.phone = null;
            App_Module_View.prototype.destroy.apply(this, arguments);
        }
    });
});
