// The signed-in user's account settings on the server: read with GET /settings, which
// answers the user's record with its id, and saved as /settings/<id>.
define(["underscore", "App/models/App_Base_Record"], function (_, App_Base_Record) {
    // The home search box's categories as plain options; none before the home has them.
    function homeCategories(appmodel) {
        var home = appmodel.modules && appmodel.modules.home;
        var categories = home && home.search && home.search.categories;
        if (!categories || typeof categories.map !== "function")
            return [];
        return categories.map(function (category) {
            return { id: category.id, name: String(category.get("name") || ""), select: !!category.get("select") };
        });
    }

    return App_Base_Record.extend({
        TAG: "Settings_Record_Model",
        path: "/settings",
        defaults: function () {
            return {
                id: null,
                name: "",
                email: "",
                category: 0,
                ansafone: false,
                notification: false,
                categories: [],
                birthday: "",
                password: "",
                phone: "",
                civil: "",
                gender: "",
                aboutme: "",
                message: "",
                setup: false
            };
        },

        initialize: function (attributes, options) {
            App_Base_Record.prototype.initialize.apply(this, arguments);
            this.set("categories", homeCategories(this.appmodel), { silent: true });
        },

        // The server's answer never replaces the option list.
        parse: function (response) {
            return _.omit(response || {}, "categories");
        },

        fields: function (page) {
            var appmodel = this.appmodel;
            var t = function (key) { return appmodel.t(key, page); };
            var describe = function (name, type, extra) {
                return _.extend({ name: name, type: type, value: this.get(name), "data-module": "Settings",
                                  "data-label": t("settings.index.field.label." + (name === "name" ? "username" : name)) }, extra);
            }.bind(this);
            return [
                describe("name", "text", { "data-disabled": true }),
                describe("email", "email", { "data-disabled": true }),
                describe("category", "select", { options: this.get("categories") }),
                describe("ansafone", "checkbox"),
                describe("notification", "checkbox", { "data-mobile": true }),
                {
                    name: "image", type: "file", "data-module": "Settings",
                    "data-label": t("settings.index.field.label.image"),
                    "data-filter": "Image files (*.jpeg *.jpg *.png *.webp)",
                    attachment: { res_id: this.id, name: "image", res_model: "res.partner", url: appmodel.url() }
                }
            ];
        }
    });
});
