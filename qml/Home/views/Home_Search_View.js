// The search box in the home header: tag lookup as the user types, and the button that
// opens the Search settings. It owns the search record (through the results), the results,
// the tags and the categories.
define(["underscore", "Home/views/Home_Base_View", "Home/collections/Home_Search_Collection",
        "Home/collections/Home_Tag_Collection", "Home/collections/Home_Categories_Collection"],
function (_, Home_Base_View, Home_Search_Collection, Home_Tag_Collection, Home_Categories_Collection) {
    return Home_Base_View.extend({
        TAG: "Home_Search_View",
        page: "qrc:/Home/views/Home_Search_View.qml",

        initialize: function (attributes, appmodel) {
            var options = { appmodel: appmodel };
            this.tags = new Home_Tag_Collection([], options);
            this.peers = new Home_Search_Collection([], options);
            this.categories = new Home_Categories_Collection([], options);
            // How long typing must pause before a lookup, in ms (tests may shorten it).
            this.lookupDelay = _.has(this.options, "lookupDelay") ? this.options.lookupDelay : 800;
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            this.createIn(this.page, slot, { lookupDelay: this.lookupDelay });
            var self = this;
            this.categories.fetch({
                appmodel: this.appmodel,
                success: function () {
                    self.peers.smodel.set("categories", self.categories.plain());
                }
            });
            console.log(this.TAG + ".render: end");
            return this;
        },

        // The tags that match `text`; the drop-down follows the tag list.
        find: function (text) {
            console.log(this.TAG + ".find:");
            this.tags.fetch({ data: { tag: String(text) }, appmodel: this.appmodel });
            console.log(this.TAG + ".find: end");
        },

        settings: function () {
            this.logAction("settings");
            try {
                this.appmodel.getModule({ module: "Search", model: this.peers.smodel }, function (search) {
                    if (search)
                        search.show();
                });
            } catch (e) {
                console.log(this.TAG + ".settings: the Search module is unavailable (" + e + ")");
            }
        },

        clearText: function () {
            if (this.el)
                this.el.clear();
        },

        destroy: function () {
            this.peers.dispose();
            this.peers.listmodel = null;
            this.tags.dispose();
            this.tags.listmodel = null;
            this.categories.dispose();
            Home_Base_View.prototype.destroy.apply(this, arguments);
        }
    });
});
