// The strip at the bottom of the home: the peers of the user's selected list, collapsed
// to its arrow line or opened to 120 px. Filling it is display only: it never stores the
// list.
define(["underscore", "Home/views/Home_Base_View", "Home/views/Home_List_Item"],
function (_, Home_Base_View, Home_List_Item) {
    return Home_Base_View.extend({
        TAG: "Home_List_View",
        page: "qrc:/Home/views/Home_List_View.qml",

        initialize: function (attributes, appmodel) {
            this.items = {};
            this.listenTo(appmodel.lists, "select", this.onSelect);
            this.load();
        },

        load: function () {
            var self = this;
            var lists = this.appmodel.lists;
            lists.fetch({
                appmodel: this.appmodel,
                success: function () {
                    if (!self.appmodel)
                        return;
                    if (lists.length === 0) {
                        // The first list of a user; once stored it is the strip's list.
                        lists.create({ select: true }, {
                            wait: true,
                            appmodel: self.appmodel,
                            success: function (list) { self.showSelected(); },
                            error: function (list, response) {
                                console.log(self.TAG + ".load: the first list could not be stored (" + response.status + ")");
                            }
                        });
                        return;
                    }
                    self.showSelected();
                },
                error: function (collection, response) {
                    console.log(self.TAG + ".load: the lists could not be read (" + (response && response.status) + ")");
                }
            });
        },

        showSelected: function () {
            var selected = this.appmodel && this.appmodel.lists.findWhere({ select: true });
            if (selected)
                this.onSelect(selected);
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            if (this.createIn(this.page, slot))
                this.el.render();
            console.log(this.TAG + ".render: end");
            return this;
        },

        onSelect: function (list) {
            if (!this.el || !list.get("select"))
                return;
            if (this.model && this.model !== list)
                this.stopListening(this.model.peers);
            var first = this.model !== list;
            this.model = list;
            var peers = list.peers;
            peers.listmodel = this.el.list_peers_collection;
            if (first) {
                this.listenTo(peers, "add", this.onAdd);
                this.listenTo(peers, "remove", this.onRemove);
            }
            // Peers held from an earlier home show again; the others are loaded.
            this.el.list_peers_collection.clear();
            var self = this;
            peers.each(function (peer) {
                self.el.list_peers_collection.append(peer.toJSON());
                self.onAdd(peer);
            });
            _.each(list.get("partners") || [], function (id) {
                peers.getModel({ id: id }, function (error) {
                    if (error)
                        console.log(self.TAG + ".onSelect: peer " + id + " of the list could not be loaded");
                });
            });
        },

        onAdd: function (peer) {
            if (!this.el)
                return;
            var item = new Home_List_Item({ model: peer }, this.appmodel);
            this.items[peer.id] = item;
            this.el.setItemView(item);
        },

        onRemove: function (peer) {
            var item = this.items[peer.id];
            if (item) {
                item.destroy();
                delete this.items[peer.id];
            }
        },

        maximize: function () {
            this.logAction("maximize");
            if (!this.el)
                return;
            this.el.parent.maximize();
            this.el.maximizeArrow.visible = false;
            this.el.minimizeArrow.visible = true;
        },

        minimize: function () {
            this.logAction("minimize");
            if (!this.el)
                return;
            this.el.parent.minimize();
            this.el.minimizeArrow.visible = false;
            this.el.maximizeArrow.visible = true;
        },

        destroy: function () {
            if (this.model && this.el && this.model.peers.listmodel === this.el.list_peers_collection)
                this.model.peers.listmodel = null;
            _.each(this.items, function (item) { item.destroy(); });
            this.items = {};
            this.model = null;
            Home_Base_View.prototype.destroy.apply(this, arguments);
            this.appmodel = null;
        }
    });
});
