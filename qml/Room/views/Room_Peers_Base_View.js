// A view with one item per peer of the application's peer list: it follows the list's
// additions and removals, and fills itself from the list when it renders. Subclasses give
// onAdd(peer) and onRemove(peer) and keep their items in this.items.
define(["Room/views/Room_Base_View"], function (Room_Base_View) {
    return Room_Base_View.extend({
        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.items = {};
            this.listenTo(appmodel.peers, "add", this.onAdd);
            this.listenTo(appmodel.peers, "remove", this.onRemove);
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            if (this.createItem(slot))
                this.appmodel.peers.each(this.onAdd, this);
            console.log(this.TAG + ".render: end");
            return this;
        }
    });
});
