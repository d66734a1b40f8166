define(["App/models/App_Base_Record"], function (App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Tag_Record_Model",
        path: "/tags",
        defaults: { name: "", value: "", label: "" }
    });
});
