define(["underscore", "App/collections/App_Base_Collection", "App/models/Chat_Message_Model"],
function (_, App_Base_Collection, Chat_Message_Model) {
    return App_Base_Collection.extend({
        TAG: "Chat_Message_Collection",
        model: Chat_Message_Model,

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            options = options || {};
            this.peer = options.peer;
            this.listmodel = options.listmodel || null;
        },

        url: function () {
            return this.appmodel.url() + "/peers/" + this.peer.get("id") + "/messages";
        },

        // Received messages (one or a list) merge by id with those already here.
        addMessages: function (attributes) {
            return this.add(attributes, { merge: true, appmodel: this.appmodel });
        }
    });
});
