// One of the signed-in user's own promotional items, and the form that edits it. Its file
// is the attachment "publicity.<id>" of the user's peer record.
define(["underscore", "App/models/App_Base_Record"], function (_, App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Publicity_Record_Model",
        path: "/publicities",
        defaults: function () {
            return {
                priority: 0,
                latitude: 0,
                longitude: 0,
                tags: [],
                comment: "",
                attachment: null
            };
        },

        fields: function (page) {
            var appmodel = this.appmodel;
            var supplier = appmodel.peers.getSupplier();
            return [{
                name: "attachment",
                type: "file",
                "data-module": "Publicities",
                "data-label": appmodel.t("publicities.item.attachment", page),
                "data-filter": "Files (*.mp4 *.jpg *.png)",
                attachment: {
                    res_id: supplier ? supplier.id : 0,
                    name: "publicity." + this.id,
                    res_model: "res.partner",
                    url: appmodel.url()
                }
            }, {
                name: "comment",
                type: "text",
                "data-module": "Publicities",
                "data-label": appmodel.t("publicities.item.comment", page),
                value: this.get("comment")
            }];
        }
    });
});
