// The drop-down of tags under the search box; it shows while the tag list holds tags.
define(["underscore", "Home/views/Home_Base_View", "Home/views/Home_Tag_Item"],
function (_, Home_Base_View, Home_Tag_Item) {
    return Home_Base_View.extend({
        TAG: "Home_Tag_View",
        page: "qrc:/Home/views/Home_Tag_View.qml",

        render: function (page) {
            console.log(this.TAG + ".render:");
            if (!this.createIn(this.page, page))
                return this;
            this.el.render();
            var tags = this.appmodel.getModule("Home").search.tags;
            tags.listmodel = this.el.home_tag_collection;
            this.listenTo(tags, "update reset", this.onUpdate);
            this.listenTo(tags, "add", this.onAdd);
            console.log(this.TAG + ".render: end");
            return this;
        },

        onUpdate: function (tags) {
            if (this.el)
                this.el.visible = tags.length > 0;
        },

        onAdd: function (tag) {
            if (this.el)
                this.el.setItemView(new Home_Tag_Item({ model: tag }, this.appmodel));
        }
    });
});
