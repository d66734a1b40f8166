// The platform's channel categories: the options of the category fields.
define(["underscore", "Home/collections/Home_Checked_Collection", "Home/models/Home_Category_Model"],
function (_, Home_Checked_Collection, Home_Category_Model) {
    return Home_Checked_Collection.extend({
        TAG: "Home_Categories_Collection",
        model: Home_Category_Model,
        path: "/categories",

        accept: function (answer) {
            if (!_.isArray(answer))
                return null;
            return _.filter(answer, function (category) {
                return _.isObject(category) && isFinite(Number(category.id)) && _.isString(category.name);
            });
        },

        // The list as the search record keeps it: each category's id, name and select.
        plain: function () {
            return this.map(function (category) {
                return { id: category.get("id"), name: category.get("name"), select: !!category.get("select") };
            });
        }
    });
});
