define(["Room/models/Channel_Animation_Model"], function (Channel_Animation_Model) {
    return Channel_Animation_Model.extend({
        TAG: "Channel_Animation_Dislike",
        initialize: function () {
            Channel_Animation_Model.prototype.initialize.apply(this, arguments);
            this.set("type", Channel_Animation_Model.type.DISLIKE);
        }
    });
});
