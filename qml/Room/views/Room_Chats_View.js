// The chats panel of the Room, shown and hidden by the chat button.
define(["underscore", "Room/views/Room_Base_View"], function (_, Room_Base_View) {
    return Room_Base_View.extend({
        TAG: "Room_Chats_View",

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.peers = null;
            this.publics = null;
            this.privates = null;
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            this.createItem(slot);
            console.log(this.TAG + ".render: end");
            return this;
        },

        destroy: function () {
            this.removeView();
        }
    });
});
