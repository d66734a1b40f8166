// The Search settings: the home's filter as a form of fields. Edits change the search
// record at once; closing the page with "X" runs the search again.
define(["underscore", "App/views/App_Module_View", "Fields/collections/Field_Record_Collection"],
function (_, App_Module_View, Field_Record_Collection) {
    return App_Module_View.extend({
        TAG: "Search_Index_View",
        module: "Search",
        pushOnRender: false,

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.model = this.options.model || null;
            this.fields = new Field_Record_Collection([], { appmodel: appmodel });
        },

        render: function () {
            console.log(this.TAG + ".render:");
            var page = this.createPage();
            if (!page)
                return this;
            page.progressbar.show({ message: this.t("search.index.loading") });
            page.ios = this.appmodel.get("os") === "ios";
            page.render();
            this.fields.column = page.fields;
            var self = this;
            if (this.model) {
                _.each(this.model.fields(page), function (description) {
                    self.fields.add(description, { parent: self.model });
                });
            }
            page.progressbar.hide();
            console.log(this.TAG + ".render: end");
            return this;
        },

        // A new search with the edited filter, then back to the home.
        close: function () {
            console.log(this.TAG + ".close:");
            this.logAction("close");
            var home = this.appmodel.modules.home;
            if (home && home.search) {
                var results = home.search.peers;
                results.reset();
                results.fetch({ remove: false, appmodel: this.appmodel });
                home.show();
            } else {
                this.hide();
            }
            console.log(this.TAG + ".close: end");
        },

        show: function () {
            if (this.page && !this.inStack())
                this.pushPage(this.page);
        },

        hide: function () {
            if (this.page && this.inStack())
                window.stackView.pop();
        },

        destroy: function () {
            this.fields.reset();
            App_Module_View.prototype.destroy.apply(this, arguments);
        }
    });
});
