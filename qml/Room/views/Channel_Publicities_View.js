// The main area. Shows the record announced last on the publicity list ("on.publicity"):
// a promotional picture, a looping video, or a peer's stream mirrored from its tile. The
// record shown is what like, dislike and the vertical swipe act on.
define(["underscore", "Room/views/Room_Base_View", "App/collections/App_Publicities_Collection",
        "Room/views/Channel_Animations_View"],
function (_, Room_Base_View, App_Publicities_Collection, Channel_Animations_View) {
    return Room_Base_View.extend({
        TAG: "Channel_Publicities_View",

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.publicity = App_Publicities_Collection.getRawModel({ id: 0 }, { appmodel: appmodel });
            this.animations = null;
            this.listenTo(appmodel.publicities, "on.publicity", this.onPublicity);
        },

        render: function (slot) {
            console.log(this.TAG + ".render:");
            if (this.createItem(slot)) {
                if (this.appmodel.get("mobile"))
                    this.el.stream.width = this.el.width * 3.2;
                this.animations = new Channel_Animations_View(null, this.appmodel);
                this.animations.render(this.el.room_animations, this.el.room_animation_space);
            }
            console.log(this.TAG + ".render: end");
            return this;
        },

        onPublicity: function (record) {
            console.log(this.TAG + ".onPublicity:");
            this.publicity = record;
            var source = record && record.source;
            var page = this.el;
            if (!source || !page) {
                console.log(this.TAG + ".onPublicity: end");
                return;
            }
            page.promo.pause();
            if (_.isString(source)) {
                var mimetype = String((record.attachment && record.attachment.get("mimetype")) || "");
                if (mimetype.indexOf("image") !== -1) {
                    page.image.setSource(this.appmodel.pictureSource(source));
                    page.image.visible = true;
                    page.stream.visible = page.promo.visible = false;
                    page.promo.muted = true;
                } else {
                    page.promo.setSource(source);
                    page.stream.visible = page.image.visible = false;
                    page.promo.visible = true;
                    page.promo.muted = false;
                    page.promo.play();
                }
            } else {
                page.stream.setSource(source.videooutput);
                page.stream.visible = true;
                page.image.visible = page.promo.visible = false;
                page.promo.muted = true;
            }
            page.visible = true;
            console.log(this.TAG + ".onPublicity: item " + record.id + " shown");
            console.log(this.TAG + ".onPublicity: end");
        },

        // A reaction from the server: played, and the addressed peer's count follows.
        setAnimation: function (message) {
            return this.animations ? this.animations.setAnimation(message) : null;
        },

        destroy: function () {
            console.log(this.TAG + ".destroy:");
            if (this.el)
                this.el.promo.stop();
            if (this.animations)
                this.animations.destroy();
            this.animations = null;
            this.removeView();
            console.log(this.TAG + ".destroy: end");
        }
    });
});
