// The home screen: header with the search box, the channel grid, the list strip, the tag
// drop-down and the side drawer with the user's picture, name and actions.
define(["underscore", "App/views/App_Module_View", "Home/views/Home_Search_View",
        "Home/views/Home_Shelf_View", "Home/views/Home_List_View", "Home/views/Home_Tag_View",
        "Home/views/Home_Room_Entry"],
function (_, App_Module_View, Home_Search_View, Home_Shelf_View, Home_List_View, Home_Tag_View,
          Home_Room_Entry) {
    var PICTURE = { name: "image", res_model: "res.partner" };

    return App_Module_View.extend({
        TAG: "Home_Index_View",
        module: "Home",

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.model = appmodel.peers.getSupplier();
            this.search = this.shelf = this.list = this.tag = null;
            if (this.model)
                this.listenTo(this.model.attachments, "add", this.onAdd);
        },

        render: function () {
            console.log(this.TAG + ".render:");
            if (!this.createPage())
                return this;
            var page = this.page;
            page.progressbar.show({ message: this.t("home.index.loading") });
            page.render();
            this.pushPage(page);
            var options = this.options;
            this.search = new Home_Search_View(_.pick(options, "lookupDelay"), this.appmodel).render(page.home_search_view);
            this.search.show();
            this.shelf = new Home_Shelf_View({}, this.appmodel).render(page.home_shelf_view);
            this.shelf.show();
            this.list = new Home_List_View({}, this.appmodel).render(page.home_list_view);
            this.list.show();
            this.tag = new Home_Tag_View({}, this.appmodel).render(page);
            this.lookUpPicture();
            page.progressbar.hide();
            console.log(this.TAG + ".render: end");
            return this;
        },

        lookUpPicture: function () {
            var self = this;
            if (!this.model)
                return;
            this.model.attachments.getModel(_.extend({ res_id: this.model.id }, PICTURE), function (error, attachment) {
                // A picture held from before raises no `add`.
                if (!error && attachment)
                    self.onAdd(attachment);
            });
        },

        onAdd: function (attachment) {
            if (this.page && attachment.get("name") === "image" && Number(attachment.id) > 0)
                this.page.picture.source = this.appmodel.pictureSource(attachment.path());
        },

        dialog: function (params) {
            if (this.page)
                this.page.dialog.show(params);
        },

        room: function () {
            this.logAction("room");
            var own = this.appmodel.peers.getSupplier();
            if (own)
                Home_Room_Entry.openRoom(this.appmodel, own, this.TAG);
        },

        openModule: function (name, operation) {
            try {
                var module = this.appmodel.getModule(name);
                if (module)
                    module.show();
            } catch (e) {
                console.log(this.TAG + "." + operation + ": the " + name + " module is unavailable (" + e + ")");
            }
        },

        setting: function () {
            this.logAction("setting");
            this.openModule("Settings", "setting");
        },

        publicities: function () {
            this.logAction("publicities");
            this.openModule("Publicities", "publicities");
        },

        logout: function () {
            console.log(this.TAG + ".logout:");
            this.logAction("logout");
            var self = this;
            this.appmodel.getModule("Auth", function (auth) {
                self.destroy();
                auth.logout();
            });
            console.log(this.TAG + ".logout: end");
        },

        // The sub-views let go of the lists that outlive the home (the application's lists,
        // the results' answers still on their way) before the page goes. The Search page
        // edits this home's search record, so it goes too; the next home builds its own.
        destroy: function () {
            var search = this.appmodel.modules.search;
            if (search)
                search.destroy();
            _.each([this.tag, this.list, this.shelf, this.search], function (sub) {
                if (sub)
                    sub.destroy();
            });
            this.search = this.shelf = this.list = this.tag = null;
            App_Module_View.prototype.destroy.apply(this, arguments);
        }
    });
});
