// One list of peers kept by the user. Adding or removing a member saves the list at once;
// loading members for display never does.
define(["underscore", "App/models/App_Base_Record", "App/collections/List_Peers_Collection"],
function (_, App_Base_Record, List_Peers_Collection) {
    return App_Base_Record.extend({
        TAG: "List_Record_Model",
        path: "/lists",
        defaults: function () {
            return { name: "WorkList", select: false, partners: [], partner_rel: null, remove: false, add: false };
        },

        initialize: function (attributes, options) {
            App_Base_Record.prototype.initialize.apply(this, arguments);
            this.peers = new List_Peers_Collection([], { appmodel: this.appmodel });
        },

        add: function (peer) {
            this.set({ partner_rel: peer.get("id"), remove: false, add: true });
            peer.set("list", true);
            this.peers.add(peer);
            this.saveMembers();
        },

        remove: function (peer) {
            this.set({ partner_rel: peer.get("id"), remove: true, add: false });
            peer.set("list", false);
            this.peers.remove(peer);
            this.saveMembers();
        },

        saveMembers: function () {
            this.set("partners", this.peers.pluck("id"));
            this.save();
        }
    });
});
