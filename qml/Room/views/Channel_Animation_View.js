// A star or a photo that pops up at a random place of the main area and goes away after
// its lifetime. The place keeps the picture wholly inside the area, also at its largest
// scale during the animation.
define(["underscore", "Room/views/Room_Base_View"], function (_, Room_Base_View) {
    var SIZE = 128;

    function getRandomInt(min, max) {
        min = Math.ceil(min);
        max = Math.floor(max);
        return Math.floor(Math.random() * (max - min)) + min;
    }

    return Room_Base_View.extend({
        TAG: "Channel_Animation_View",
        // How long the animation stays, in ms.
        LIFETIME: 5000,
        // The largest scale the page reaches.
        MAX_SCALE: 1.5,

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.model = attributes.model;
            this.timeout = null;
        },

        // x and y in [margin, area - size - margin], margin being what the scale adds on
        // each side.
        place: function (space) {
            var margin = Math.ceil(SIZE * (this.MAX_SCALE - 1) / 2);
            var width = space && space.width > 0 ? space.width : 430;
            var height = space && space.height > 0 ? space.height : 700;
            return {
                x: getRandomInt(margin, Math.max(margin + 1, width - SIZE - margin + 1)),
                y: getRandomInt(margin, Math.max(margin + 1, height - SIZE - margin + 1))
            };
        },

        render: function (space) {
            var item = this.createItem(space, _.extend(this.place(space), this.pageProperties()));
            if (!item)
                return this;
            this.fill(item);
            var self = this;
            this.timeout = setTimeout(function () { self.destroy(); }, this.LIFETIME);
            return this;
        },

        // Further properties the page is created with.
        pageProperties: function () {
            return {};
        },

        // What the page shows, from the animation's value.
        fill: function (item) {},

        destroy: function () {
            if (this.timeout !== null)
                clearTimeout(this.timeout);
            this.timeout = null;
            this.removeView();
            this.trigger("finished", this);
        }
    }, {
        getRandomInt: getRandomInt
    });
});
