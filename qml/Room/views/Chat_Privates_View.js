// The PRIVATE tab: one private chat for every peer that was in the Room, stacked; only
// the selected peer's shows. A chat stays when its peer leaves.
define(["underscore", "Room/views/Room_Base_View", "Room/collections/Chat_Base_Collection", "Room/views/Chat_Private_View"],
function (_, Room_Base_View, Chat_Base_Collection, Chat_Private_View) {
    return Room_Base_View.extend({
        TAG: "Chat_Privates_View",

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.items = {};
            this.privates = new Chat_Base_Collection([], { appmodel: appmodel });
            this.listenTo(appmodel.peers, "add", this.add);
            this.listenTo(appmodel.peers, "remove", this.onLeave);
            this.listenTo(this.privates, "remove", this.onRemove);
            this.listenTo(this.privates, "add", this.onAdd);
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            if (!this.createItem(slot))
                return this;
            var item = this.el;
            item.empty.show({
                icon: "\uf086",
                title: this.appmodel.t("chat.privates.emptytitle", item),
                message: this.appmodel.t("chat.privates.emptymessage", item)
            });
            item.empty.visible = true;
            this.appmodel.peers.each(this.add, this);
            console.log(this.TAG + ".render: end");
            return this;
        },

        // A peer that comes back is a new record (the Room reloads a peer that left): its
        // chat follows the new record, whose collection receives its messages, and the
        // history is read again for it.
        add: function (peer) {
            if (!this.el)
                return;
            var chat = this.privates.get(peer.id);
            if (chat && chat.peer === peer)
                return;
            if (chat)
                this.retire(chat);
            this.el.empty.visible = false;
            this.privates.add({ id: peer.id, is_internal: true }, { peer: peer, appmodel: this.appmodel });
        },

        onAdd: function (chat) {
            var view = new Chat_Private_View({ model: chat }, this.appmodel);
            this.items[chat.id] = view;
            view.render(this.el.chats_privates_view);
        },

        // A peer that left keeps its chat, hidden: nothing selects it any more.
        onLeave: function (peer) {
            var view = this.items[peer.id];
            if (view)
                view.hide();
        },

        // The chat of a record that is gone, with its item.
        retire: function (chat) {
            var view = this.items[chat.id];
            delete this.items[chat.id];
            if (view) {
                var item = view.el;
                view.destroy();
                if (item)
                    item.destroy();
            }
            this.privates.remove(chat);
        },

        onRemove: function () {
            if (this.el && this.privates.isEmpty())
                this.el.empty.visible = true;
        },

        destroy: function () {
            _.each(this.items, function (view) { view.destroy(); });
            this.items = {};
            this.removeView();
        }
    });
});
