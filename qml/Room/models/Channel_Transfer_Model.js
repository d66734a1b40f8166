// A payment of coins from a partner to a channel, with the form that edits it.
define(["underscore", "App/models/App_Base_Record"], function (_, App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Channel_Transfer_Model",
        path: "/room/channel/transfer",
        defaults: {
            partner_id: 0,
            partner_rel: 0,
            coins: 1,
            shortcut: false,
            select: false,
            comment: ""
        },

        fields: function () {
            var module = { "data-module": "Transfers" };
            return [
                _.extend({ name: "image", type: "picture", "data-disabled": true,
                           attachment: { res_id: this.get("partner_rel"), res_model: "res.partner", name: "image" } }, module),
                _.extend({ name: "shortcut", type: "checkbox", value: this.get("shortcut") }, module),
                _.extend({ name: "coins", type: "number", value: this.get("coins") }, module),
                _.extend({ name: "comment", type: "text", value: this.get("comment") }, module)
            ];
        }
    });
});
