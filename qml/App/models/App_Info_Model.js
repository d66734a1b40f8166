// Server information: the newest client version and the server's limits.
define(["underscore", "App/models/App_Base_Record"], function (_, App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "App_Info_Model",
        path: "/info",
        defaults: {
            version: 0,
            banners_max_report: 0,
            max_chat_messeges: 0,
            post_max_size: 0
        }
    });
});
