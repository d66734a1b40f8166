define(["App/models/App_Base_Record"], function (App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Home_Category_Model",
        path: "/categories",
        defaults: { id: 0, name: "", select: false }
    });
});
