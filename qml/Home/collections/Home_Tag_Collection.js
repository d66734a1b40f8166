// The tags that match the text typed into the search box, mirrored into the drop-down.
define(["underscore", "Home/collections/Home_Checked_Collection", "App/models/Tag_Record_Model"],
function (_, Home_Checked_Collection, Tag_Record_Model) {
    function text(value) {
        return value === undefined || value === null ? "" : String(value);
    }

    return Home_Checked_Collection.extend({
        TAG: "Home_Tag_Collection",
        model: Tag_Record_Model,
        path: "/search/tags",

        initialize: function (models, options) {
            Home_Checked_Collection.prototype.initialize.apply(this, arguments);
            this.listmodel = (options && options.listmodel) || null;
            this.on("add", function (tag) {
                if (this.listmodel)
                    this.listmodel.append({ id: text(tag.id || tag.cid), name: text(tag.get("name")),
                                            value: text(tag.get("value")), label: text(tag.get("label")) });
            }, this);
            this.on("remove", function (tag, collection, options) {
                if (this.listmodel)
                    this.listmodel.remove(options.index);
            }, this);
        },

        // A list of tags with a name; anything else leaves the drop-down as it is.
        accept: function (answer) {
            if (!_.isArray(answer))
                return null;
            return _.filter(answer, function (tag) {
                return _.isObject(tag) && !_.isArray(tag) && _.isString(tag.name) && tag.name !== "";
            });
        },

        reset: function (models, options) {
            if (this.listmodel)
                this.listmodel.clear();
            return Home_Checked_Collection.prototype.reset.call(this, models, options);
        }
    });
});
