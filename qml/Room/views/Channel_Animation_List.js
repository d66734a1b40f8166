// A spinning star with a short text: somebody put a peer on a list.
define(["Room/views/Channel_Animation_View"], function (Channel_Animation_View) {
    return Channel_Animation_View.extend({
        TAG: "Channel_Animation_List",
        LIFETIME: 9000,
        MAX_SCALE: 1.2,

        fill: function (item) {
            var value = this.model.get("value");
            item.message.text = value === null || value === undefined ? "" : String(value);
        }
    });
});
