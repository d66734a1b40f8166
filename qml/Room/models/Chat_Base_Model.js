// One chat of the Room: the public chat (bound to the user's own record) or the private
// chat with one peer. Its id is that peer's id; the peer's messages are its messages.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.Model.extend({
        TAG: "Chat_Base_Model",
        defaults: {
            is_internal: false,
            select: false,
            sound: false,
            video: false,
            viewed: false
        },

        initialize: function (attributes, options) {
            options = options || {};
            this.peer = options.peer || null;
            this.appmodel = options.appmodel || null;
        }
    });
});
