// The root view: creates the application model, decides the first screen, routes socket
// messages to their peers and turns opened mirava:// addresses into sign-ins.
define(["underscore", "backbone", "App/models/App_Base_Model", "App/views/App_Module_View"],
function (_, Backbone, App_Base_Model, App_Module_View) {
    return Backbone.View.extend({
        TAG: "App_Index_View",

        initialize: function (attributes, config) {
            this.model = new App_Base_Model(config);
        },

        render: function () {
            console.log(this.TAG + ".render:");
            this.listenTo(document, "ajaxError", this.error);
            if (!this.model.get("mobile"))
                logEvent("page_view");
            var onboarding = this.model.getModule("Onboarding");
            if (!onboarding.isFirstTime()) {
                var auth = this.model.getModule("Auth");
                auth.login();
            }
            console.log(this.TAG + ".render: end");
            return this;
        },

        // At quit every module goes as it goes at sign-out or on leaving, the topmost page
        // first, while the window still stands: pages that a script made would otherwise be
        // taken down by the engine under the views that still use them.
        teardown: function () {
            console.log(this.TAG + ".teardown:");
            this.stopListening();
            var modules = this.model.modules;
            var stack = window.stackView;
            var order = [];
            for (var i = stack.depth - 1; i >= 0; --i) {
                var page = stack.get(i);
                var module = _.find(_.values(modules), function (view) { return view.page === page; });
                if (module)
                    order.push(module);
            }
            order = _.union(order, _.values(modules));
            // Off the stack at once, with no transition: the pages then go with their modules
            // (a closed module's page on the stack waits for a pop that never comes at quit).
            stack.clear(0); // StackView.Immediate
            _.each(order, function (module) {
                // One module may take another with it (the home takes its search page).
                if (!_.contains(_.values(modules), module))
                    return;
                try {
                    module.quit();
                } catch (e) {
                    console.log(this.TAG + ".teardown: " + (module.TAG || "a module") + " failed to go (" + e + ")");
                }
            }, this);
            App_Module_View.destroyClosedPages();
            console.log(this.TAG + ".teardown: end");
        },

        // Global request failures: only a time-out changes the screen.
        error: function (data) {
            var failure = _.isArray(data) ? _.last(data) : data;
            if (failure === "timeout") {
                console.log(this.TAG + ".error: timeout");
                try {
                    this.model.getModule("State").show();
                } catch (e) {
                    console.log(this.TAG + ".error: the connection-state screen is unavailable (" + e + ")");
                }
            }
        },

        onMessageIO: function (message) {
            if (!message || typeof message.nsp !== "string" || !_.isArray(message.data))
                return;
            var id = message.nsp.substring(1);
            var event = message.data[0];
            var payload = message.data[1];
            // A listed peer, the usual case, is reached without a callback made per event.
            var listed = this.model.peers.get(id);
            if (listed && listed.connection) {
                listed.connection.socket.trigger(event, payload);
                return;
            }
            this.model.peers.getModel({ id: id }, function (error, peer) {
                if (error || !peer || !peer.connection) {
                    console.log("App_Index_View.onMessageIO: " + event + " on " + message.nsp + " dropped");
                    return;
                }
                peer.connection.socket.trigger(event, payload);
            });
        },

        onCallFromURL: function (url) {
            console.log(this.TAG + ".onCallFromURL:");
            var pieces = String(url).split("/");
            if (pieces[2] === "auth" && pieces[3]) {
                var auth = this.model.getModule("Auth");
                auth.model.set("password", pieces[3]);
                auth.login();
            }
            console.log(this.TAG + ".onCallFromURL: end");
        }
    });
});
