// One reaction in a room, sent as a request or received from the server.
define(["underscore", "App/models/App_Base_Record"], function (_, App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Channel_Animation_Model",
        path: "/room/channel/animation",
        defaults: {
            author_id: null,
            res_id: null,
            value: null,
            type: "like",
            comment: ""
        }
    }, {
        type: { DISLIKE: "dislike", PHOTO: "photo", LIKE: "like", LIST: "list" }
    });
});
