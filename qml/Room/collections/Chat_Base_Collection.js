// The chats of a Room, at most one of them selected. Never read from the server.
define(["underscore", "App/collections/App_Base_Collection", "Room/models/Chat_Base_Model"],
function (_, App_Base_Collection, Chat_Base_Model) {
    return App_Base_Collection.extend({
        TAG: "Chat_Base_Collection",
        model: Chat_Base_Model,

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            this.exclusiveFlag("select", "select", "unselect", false);
        }
    });
});
