// The chats panel of the Room: PEOPLE, PUBLIC and PRIVATE. Opening PUBLIC or PRIVATE
// acknowledges what that chat holds unviewed.
define(["underscore", "Room/views/Room_Base_View", "Room/views/Chat_Peers_View",
        "Room/views/Chat_Publics_View", "Room/views/Chat_Privates_View"],
function (_, Room_Base_View, Chat_Peers_View, Chat_Publics_View, Chat_Privates_View) {
    var PUBLIC = 1, PRIVATE = 2;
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
            if (!this.createItem(slot))
                return this;
            this.peers = new Chat_Peers_View(null, this.appmodel);
            this.peers.render(this.el.room_chats_peers);
            this.peers.show();
            this.publics = new Chat_Publics_View(null, this.appmodel);
            this.publics.render(this.el.room_chats_publics);
            this.publics.show();
            this.privates = new Chat_Privates_View(null, this.appmodel);
            this.privates.render(this.el.room_chats_privates);
            this.privates.show();
            console.log(this.TAG + ".render: end");
            return this;
        },

        changeTab: function () {
            if (!this.el)
                return;
            var index = this.el.chat_header.currentIndex;
            var peer = null;
            if (index === PUBLIC)
                peer = this.appmodel.peers.getSupplier();
            else if (index === PRIVATE)
                peer = this.appmodel.peers.findWhere({ select: true }) || null;
            if (peer)
                peer.messages.trigger("update", peer.messages, {});
        },

        destroy: function () {
            if (this.privates)
                this.privates.destroy();
            if (this.publics)
                this.publics.destroy();
            if (this.peers)
                this.peers.destroy();
            this.peers = this.publics = this.privates = null;
            this.removeView();
        }
    });
});
