// The management of the user's own promotional items: the list with one form per item,
// a new item, and the removal of one. Rendered at sign-in, so that a user without any item
// gets a first one at once; its page is pushed only when the user opens it.
define(["underscore", "App/views/App_Module_View", "App/models/Tag_Record_Model",
        "Publicities/collections/Publicities_Models_Collection", "Publicities/views/Publicity_Item_View"],
function (_, App_Module_View, Tag_Record_Model, Publicities_Models_Collection, Publicity_Item_View) {
    return App_Module_View.extend({
        TAG: "Publicities_Index_View",
        module: "Publicities",
        pushOnRender: false,

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.publicities = new Publicities_Models_Collection([], { appmodel: appmodel });
            this.items = {};
            this.savedComments = {};
            this.listenTo(this.publicities, "add", this.onAdd);
            this.listenTo(this.publicities, "remove", this.onRemove);
            this.listenTo(this.publicities, "update reset", this.onUpdate);
        },

        render: function () {
            console.log(this.TAG + ".render:");
            // Off the stack until shown: a hidden child of the stack view.
            if (!this.createPage({ visible: false })) {
                console.log(this.TAG + ".render: end");
                return this;
            }
            var self = this;
            var page = this.page;
            page.progressbar.show({ message: this.t("publicities.index.loading") });
            page.render();
            this.publicities.listmodel = page.listmodel;
            this.publicities.fetch({
                success: function () {
                    if (self.publicities.isEmpty())
                        self.plus();
                    self.hideProgress();
                },
                error: function (collection, answer) {
                    console.log(self.TAG + ".render: Error: the items did not load (" + (answer && answer.status) + ")");
                    self.hideProgress();
                }
            });
            page.empty.show({
                icon: "\uf0ee",
                title: this.t("publicities.index.emptytitle"),
                message: this.t("publicities.index.emptymsg")
            });
            this.onUpdate();
            console.log(this.TAG + ".render: end");
            return this;
        },

        hideProgress: function () {
            if (this.page)
                this.page.progressbar.hide();
        },

        onAdd: function (record) {
            var view = new Publicity_Item_View({ model: record }, this.appmodel);
            this.items[record.id] = view;
            this.savedComments[record.id] = record.get("comment");
            if (this.page)
                this.page.itemview.setItemView(view);
        },

        onRemove: function (record) {
            var view = this.items[record.id];
            if (view)
                view.unrender();
            delete this.items[record.id];
            delete this.savedComments[record.id];
        },

        onUpdate: function () {
            if (this.page)
                this.page.empty.visible = this.publicities.isEmpty();
        },

        // A new item named after the user: a tag first, then the item with it.
        plus: function () {
            console.log(this.TAG + ".plus:");
            var self = this;
            var supplier = this.appmodel.peers.getSupplier();
            if (!supplier) {
                console.log(this.TAG + ".plus: Error: nobody is signed in");
                return;
            }
            var name = supplier.get("name") || supplier.get("username") || "";
            var tag = new Tag_Record_Model({ name: name, value: "", label: "" }, { appmodel: this.appmodel });
            tag.save(null, {
                success: function () {
                    var Model = self.publicities.model;
                    var record = new Model({ comment: "Auto", tags: [tag.id] }, { appmodel: self.appmodel });
                    record.save(null, {
                        success: function () {
                            self.publicities.add(record);
                            console.log(self.TAG + ".plus: end");
                        },
                        error: function (model, answer) {
                            console.log(self.TAG + ".plus: Error: the item was not created (" + (answer && answer.status) + ")");
                        }
                    });
                },
                error: function (model, answer) {
                    console.log(self.TAG + ".plus: Error: the tag was not created (" + (answer && answer.status) + ")");
                }
            });
        },

        // Items with a file get priority 1; a changed comment is stored with them, else
        // what the user typed would be lost on closing.
        close: function () {
            console.log(this.TAG + ".close:");
            var self = this;
            this.publicities.each(function (record) {
                var changes = {};
                if (record.get("attachment") !== null && record.get("attachment") !== undefined)
                    changes.priority = 1;
                if (record.get("comment") !== self.savedComments[record.id])
                    changes.comment = String(record.get("comment") || "");
                if (_.isEmpty(changes))
                    return;
                record.save(changes, {
                    patch: true,
                    success: function () { self.savedComments[record.id] = record.get("comment"); },
                    error: function (model, answer) {
                        console.log(self.TAG + ".close: Error: item " + record.id + " was not saved (" + (answer && answer.status) + ")");
                    }
                });
            });
            this.hide();
            console.log(this.TAG + ".close: end");
        },

        show: function () {
            console.log(this.TAG + ".show:");
            if (this.page && !this.inStack())
                this.pushPage(this.page);
            console.log(this.TAG + ".show: end");
        },

        hide: function () {
            console.log(this.TAG + ".hide:");
            if (this.inStack())
                window.stackView.pop();
            console.log(this.TAG + ".hide: end");
        },

        destroy: function () {
            _.each(this.items, function (view) { view.unrender(); });
            this.items = {};
            App_Module_View.prototype.destroy.apply(this, arguments);
        }
    });
});
