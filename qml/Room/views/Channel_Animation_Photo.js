// A still frame of a peer's video that somebody in the room took.
define(["Room/views/Channel_Animation_View"], function (Channel_Animation_View) {
    return Channel_Animation_View.extend({
        TAG: "Channel_Animation_Photo",
        LIFETIME: 5000,
        MAX_SCALE: 1.5,

        pageProperties: function () {
            return { angle: Channel_Animation_View.getRandomInt(-35, 35) };
        },

        // The photo is somebody else's: it goes through the picture guard, which refuses
        // one whose header announces more than the bound before decoding anything.
        fill: function (item) {
            item.image.source = this.appmodel.pictureSource("data:image/png;base64," + this.model.get("value"));
        }
    });
});
