// One media stream of a peer: a local capture or a stream received from the peer.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.Model.extend({
        TAG: "Stream_Base_Model",
        defaults: {
            id: null,
            select: false,
            record: false,
            recordable: false,
            photo: false,
            mediaSource: "camera"
        },

        initialize: function (attributes, options) {
            options = options || {};
            this.peer = options.peer;
            this.stream = options.stream;
            this.camera = options.camera;
            this.appmodel = options.appmodel;
        },

        stop: function () {
            if (!this.stream)
                return;
            this.stream.stop();
            if (typeof this.stream.getTracks === "function")
                _.each(this.stream.getTracks(), function (track) { track.stop(); });
        }
    });
});
