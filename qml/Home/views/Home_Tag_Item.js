// One row of the tag drop-down; choosing it shows the channels with that tag.
define(["underscore", "Home/views/Home_Base_View"], function (_, Home_Base_View) {
    return Home_Base_View.extend({
        TAG: "Home_Tag_Item",

        render: function () { return this; },

        release: function (row) {
            if (this.el === row)
                this.el = null;
        },

        select: function () {
            this.logAction("select");
            var search = this.appmodel.getModule("Home").search;
            var results = search.peers;
            results.reset();
            // The tag travels with this one request only.
            results.smodel.set("tag", this.model.get("name"));
            results.fetch({ remove: false, appmodel: this.appmodel });
            results.smodel.set("tag", "");
            search.tags.reset();
            search.clearText();
        }
    });
});
