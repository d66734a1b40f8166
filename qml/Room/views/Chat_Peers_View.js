// The PEOPLE tab: a row for every peer present, in the order of the peer list.
define(["underscore", "Room/views/Room_Peers_Base_View", "Room/views/Chat_Peer_View"],
function (_, Room_Peers_Base_View, Chat_Peer_View) {
    return Room_Peers_Base_View.extend({
        TAG: "Chat_Peers_View",

        onAdd: function (peer) {
            if (!this.el || this.items[peer.id])
                return;
            var row = new Chat_Peer_View({ model: peer }, this.appmodel);
            this.items[peer.id] = row;
            this.el.setItemView(row);
            this.el.chat_peers_collection.append({
                id: String(peer.id),
                name: String(peer.get("name") || ""),
                message: String(peer.get("message") || "")
            });
        },

        // The row goes by its id: the peer's old position need not be the row's when
        // peers were added out of order.
        onRemove: function (peer) {
            var row = this.items[peer.id];
            if (!row)
                return;
            row.destroy();
            delete this.items[peer.id];
            if (!this.el)
                return;
            this.el.dropItemView(peer.id);
            var rows = this.el.chat_peers_collection;
            for (var i = rows.count - 1; i >= 0; --i) {
                if (rows.get(i).id === String(peer.id))
                    rows.remove(i);
            }
        },

        destroy: function () {
            if (this.el)
                this.el.chat_peers_collection.clear();
            _.each(this.items, function (row) { row.destroy(); });
            this.items = {};
            this.removeView();
        }
    });
});
