// The PUBLIC tab: the one public chat of the Room, bound to the user's own record.
define(["underscore", "Room/views/Room_Base_View", "Room/collections/Chat_Base_Collection", "Room/views/Chat_Public_View"],
function (_, Room_Base_View, Chat_Base_Collection, Chat_Public_View) {
    return Room_Base_View.extend({
        TAG: "Chat_Publics_View",

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.items = {};
            this.publics = new Chat_Base_Collection([], { appmodel: appmodel });
            this.listenTo(this.publics, "add", this.onAdd);
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            var own = this.appmodel.peers.getSupplier();
            if (this.createItem(slot) && own)
                this.publics.add({ id: own.id, is_internal: false }, { peer: own, appmodel: this.appmodel });
            console.log(this.TAG + ".render: end");
            return this;
        },

        onAdd: function (chat) {
            var view = new Chat_Public_View({ model: chat }, this.appmodel);
            this.items[chat.id] = view;
            view.render(this.el.chats_publics_view);
            view.show();
        },

        destroy: function () {
            _.each(this.items, function (view) { view.destroy(); });
            this.items = {};
            this.removeView();
        }
    });
});
