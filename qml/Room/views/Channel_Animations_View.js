// The reactions of the room over the main area: hearts and thumbs-down rising from the
// bottom, stars and photos popping up for a few seconds. Everything comes from the
// server ("getAnimationSR"); what does not read as an animation is logged and dropped.
define(["underscore", "Room/views/Room_Base_View", "Room/models/Channel_Animation_Model",
        "Room/views/Channel_Animation_List", "Room/views/Channel_Animation_Photo"],
function (_, Room_Base_View, Channel_Animation_Model, Channel_Animation_List, Channel_Animation_Photo) {
    var type = Channel_Animation_Model.type;
    var PNG_BASE64 = /^iVBORw0KGgo[A-Za-z0-9+\/]*={0,2}$/;
    var PULSE = 2000;

    return Room_Base_View.extend({
        TAG: "Channel_Animations_View",

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.space = null;
            this.playing = [];
        },

        // The emitters go into `slot`; stars and photos into `space`.
        render: function (slot, space) {
            this.createItem(slot);
            this.space = space || slot;
            return this;
        },

        // The reason a message is not an animation this room can play, or "".
        refusal: function (message) {
            if (!_.isObject(message) || _.isArray(message))
                return "not an animation object";
            if (!_.contains(_.values(type), message.type))
                return "unknown type " + JSON.stringify(String(message.type).substring(0, 40));
            var id = message.res_id;
            if ((!_.isNumber(id) && !_.isString(id)) || !this.appmodel.peers.get(id))
                return "not for a peer in the room";
            var value = message.value;
            if (message.type === type.LIKE || message.type === type.DISLIKE) {
                if (!_.isNumber(value) || !_.isFinite(value) || value < 0 || Math.floor(value) !== value)
                    return "count is not a whole number";
            } else if (message.type === type.LIST) {
                if (value !== null && value !== undefined && !_.isString(value))
                    return "star text is not text";
            } else if (!_.isString(value) || !PNG_BASE64.test(value)) {
                return "photo is not a PNG picture";
            }
            return "";
        },

        setAnimation: function (message) {
            var refused = this.refusal(message);
            if (refused) {
                console.warn(this.TAG + ".setAnimation: " + refused + ", dropped");
                return null;
            }
            var animation = new Channel_Animation_Model(_.pick(message, "author_id", "res_id", "value", "type", "comment"),
                                                        { appmodel: this.appmodel });
            var peer = this.appmodel.peers.get(animation.get("res_id"));
            console.log(this.TAG + ".setAnimation: " + animation.get("type") + " for " + peer.id);
            switch (animation.get("type")) {
            case type.LIKE:
                if (this.el)
                    this.el.pulseHearts(PULSE);
                peer.set("likes", animation.get("value"));
                return animation;
            case type.DISLIKE:
                if (this.el)
                    this.el.pulseBanners(PULSE);
                peer.set("dislikes", animation.get("value"));
                return animation;
            case type.LIST:
                return this.pop(Channel_Animation_List, animation);
            default:
                return this.pop(Channel_Animation_Photo, animation);
            }
        },

        // A short-lived star or photo; it removes itself when its time is over.
        pop: function (View, animation) {
            if (!this.space)
                return null;
            var self = this;
            var view = new View({ model: animation }, this.appmodel);
            view.render(this.space);
            this.playing.push(view);
            view.once("finished", function () { self.playing = _.without(self.playing, view); });
            return animation;
        },

        destroy: function () {
            _.each(this.playing, function (view) { view.destroy(); });
            this.playing = [];
            this.removeView();
        }
    });
});
