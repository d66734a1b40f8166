// The first-run introduction: three pages and "Start now", which records that the
// introduction was seen and opens the sign-in page.
define(["underscore", "App/views/App_Module_View", "Onboarding/models/Onboarding_Record_Model"],
function (_, App_Module_View, Onboarding_Record_Model) {
    return App_Module_View.extend({
        TAG: "Onboarding_Index_View",
        module: "Onboarding",

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.model = new Onboarding_Record_Model();
        },

        render: function () {
            console.log(this.TAG + ".render:");
            if (this.createPage()) {
                this.pushPage(this.page);
                this.page.content.visible = this.isFirstTime();
            }
            console.log(this.TAG + ".render: end");
            return this;
        },

        isFirstTime: function () {
            var first = this.model.get("is_firsttime") === "true";
            if (first && !this.appmodel.get("mobile"))
                logEvent("first_visit");
            return first;
        },

        start: function () {
            this.logAction("start");
            this.model.save({ is_firsttime: "false" });
            this.appmodel.getModule("Auth");
        }
    });
});
