// The streams of one peer. Exactly one is selected; becoming non-empty or empty is
// announced ("first", "empty"), which drives the peer's presence status.
define(["underscore", "App/collections/App_Base_Collection", "App/models/Stream_Base_Model"],
function (_, App_Base_Collection, Stream_Base_Model) {
    return App_Base_Collection.extend({
        TAG: "Streams_Models_Collection",
        model: Stream_Base_Model,

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            this.exclusiveFlag("select", "select", "unselect", false);
            this.on("update reset", this.onMembership, this);
        },

        onMembership: function () {
            if (this.length === 1) {
                this.trigger("first", this.first());
                this.first().set("select", true);
            } else if (this.length === 0) {
                this.trigger("empty");
            }
        }
    });
});
