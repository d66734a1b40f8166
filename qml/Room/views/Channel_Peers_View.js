// The peer tiles: one for every peer of the peer list, following its additions and
// removals.
define(["underscore", "Room/views/Room_Peers_Base_View", "Room/views/Channel_Peer_View"],
function (_, Room_Peers_Base_View, Channel_Peer_View) {
    return Room_Peers_Base_View.extend({
        TAG: "Channel_Peers_View",

        onAdd: function (peer) {
            if (!this.el || this.items[peer.cid])
                return;
            var tile = new Channel_Peer_View({ model: peer }, this.appmodel);
            this.items[peer.cid] = tile;
            tile.render(this.el);
        },

        onRemove: function (peer) {
            var tile = this.items[peer.cid];
            if (!tile)
                return;
            delete this.items[peer.cid];
            tile.destroy();
        },

        getItemView: function (id) {
            var peer = this.appmodel.peers.get(id);
            return peer ? this.items[peer.cid] || null : null;
        },

        destroy: function () {
            console.log(this.TAG + ".destroy:");
            this.stopListening();
            _.each(_.values(this.items), function (tile) { tile.destroy(); });
            this.items = {};
            this.removeView();
            console.log(this.TAG + ".destroy: end");
        }
    });
});
