// The grid of channel tiles: the search results mirrored into a GridView, the next page
// when the user scrolls to the end, and the start-up channel.
define(["underscore", "Home/views/Home_Base_View", "Home/views/Home_Shelf_Item", "Home/views/Home_Room_Entry"],
function (_, Home_Base_View, Home_Shelf_Item, Home_Room_Entry) {
    return Home_Base_View.extend({
        TAG: "Home_Shelf_View",
        page: "qrc:/Home/views/Home_Shelf_View.qml",

        initialize: function (attributes, appmodel) {
            this.search = null;
            this.filled = false;
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            if (!this.createIn(this.page, slot))
                return this;
            this.el.render();
            this.search = this.appmodel.getModule("Home").search;
            var results = this.search.peers;
            results.listmodel = this.el.listmodel;
            this.listenTo(results, "update reset", this.onUpdate);
            this.listenTo(results, "add", this.onAdd);
            this.listenTo(results, "sync", this.onSync);
            results.fetch({ remove: false, appmodel: this.appmodel });
            this.load();
            this.el.empty.show({
                icon: "\uf0c0",
                title: this.t("home.shelf.emptytitle"),
                message: this.t("home.shelf.emptymessage")
            });
            this.el.empty.visible = results.length === 0;
            console.log(this.TAG + ".render: end");
            return this;
        },

        onUpdate: function (results) {
            if (this.el)
                this.el.empty.visible = results.length === 0;
        },

        // Once per home: the first answer that put channels in the grid.
        onSync: function (results) {
            if (this.filled || !this.el || results.length === 0)
                return;
            this.filled = true;
            console.log(this.TAG + ".fill: end");
        },

        onAdd: function (record) {
            if (this.el)
                this.el.setItemView(new Home_Shelf_Item({ model: record }, this.appmodel));
        },

        next: function () {
            if (this.search)
                this.search.peers.nextPage();
        },

        // The start-up channel, else the first streaming channel held at this moment. A
        // res_id that names no channel (null, 0, not a number) means none.
        load: function () {
            var id = Number(this.appmodel.get("res_id"));
            if (id > 0) {
                Home_Room_Entry.enter(this.appmodel, id, this.TAG);
                return;
            }
            var streaming = this.search.peers.find(function (record) { return record.get("status") === "stream"; });
            if (streaming && this.el) {
                var item = this.el.getItemView(streaming.id);
                if (item)
                    item.select();
            }
        }
    });
});
