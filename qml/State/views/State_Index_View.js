// The connection-state screen: opened by a request that ran into its time limit, it counts
// down from 5 and checks the server, again and again, until a check succeeds; then it
// takes the user back (a new sign-in, or the home) and removes itself.
define(["underscore", "App/views/App_Module_View", "State/models/State_Record_Model"],
function (_, App_Module_View, State_Record_Model) {
    return App_Module_View.extend({
        TAG: "State_Index_View",
        module: "State",

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.model = new State_Record_Model({}, { appmodel: appmodel });
            this.checking = false;
        },

        // The page's timer calls this at every tick.
        tick: function () {
            var page = this.page;
            if (!page)
                return;
            if (page.timeout < 0) {
                page.timeout = 5;
                this.check();
            }
            page.seconds = page.timeout;
            page.timeout -= 1;
        },

        check: function () {
            if (this.checking || !this.page)
                return;
            console.log(this.TAG + ".check:");
            var self = this;
            this.checking = true;
            this.page.checking = true;
            this.model.save(null, {
                // The check answers quickly or not at all; the countdown starts over either way.
                success: function () {
                    self.checking = false;
                    console.log(self.TAG + ".check: end");
                    self.close();
                },
                error: function (model, answer, options) {
                    self.checking = false;
                    console.log(self.TAG + ".check: the server is still unreachable (" + ((options && options.textStatus) || (answer && answer.status)) + ")");
                    if (!self.page)
                        return;
                    self.page.timeout = 5;
                    self.page.checking = false;
                }
            });
        },

        close: function () {
            console.log(this.TAG + ".close:");
            this.logAction("close");
            var appmodel = this.appmodel;
            this.destroy();
            if (appmodel.id === undefined || appmodel.id === null) {
                var auth = appmodel.getModule("Auth");
                auth.show();
                auth.login();
            } else {
                appmodel.getModule("Home").show();
            }
            console.log(this.TAG + ".close: end");
        }
    });
});
