// One peer's socket.io namespace ("/" + id) over the shared socket bridge
// (window.socketio). Incoming events come back through the root window, which raises
// them on this model; the bridge itself never calls the handlers.
define(["underscore", "backbone"], function (_, Backbone) {
    var Socket_Io_Model = Backbone.Model.extend({
        TAG: "Socket_Io_Model",
        ws: null,

        defaults: {
            "id": null,
            "url": null,
            "connect.sid": undefined
        },

        initialize: function (attributes, options) {
            // Raises "authorised" after the authorisation of every join, the first and
            // each one after a reconnect: what was sent while the namespace was down may
            // be lost, so listeners send again what still waits for an answer. A hub of
            // its own, so that no server event can raise it.
            this.joins = _.extend({}, Backbone.Events);
        },

        // uri and opts are the browser client's; the bridge has one connection per URL.
        // Every join, the first and each one after a reconnect, is authorised a second
        // later; the bridge holds the namespace's events until then.
        connect: function (uri, opts) {
            // A plain closure: in this engine _.bind resolves to the native Function bind and
            // binds underscore itself, so the bound callback would never run.
            var model = this;
            var joinCount = 0;
            window.socketio.connect(this.get("url")).of("/" + this.get("id"), function (authorise) {
                var join = ++joinCount;
                _.delay(function () {
                    if (join !== joinCount)
                        return; // a later join authorises itself
                    authorise("setAuthSocket", { "connect.sid": model.get("connect.sid") });
                    model.joins.trigger("authorised", join);
                }, Socket_Io_Model.AUTHORISE_DELAY);
            });
        },

        disconnect: function () {
            window.socketio.disconnect("/" + this.get("id"));
        },

        emit: function (event, data) {
            window.socketio.emit("/" + this.get("id"), event, data);
        },

        // Each payload of `list` as its own event, in order, in one call to the bridge.
        emitEach: function (event, list) {
            var nsp = "/" + this.get("id");
            if (typeof window.socketio.emitEach === "function") {
                window.socketio.emitEach(nsp, event, list);
                return;
            }
            for (var i = 0; i < list.length; ++i)
                window.socketio.emit(nsp, event, list[i]);
        },

        on: function (event, callback, context) {
            window.socketio.on("/" + this.get("id"), event, callback);
            return Backbone.Model.prototype.on.call(this, event, callback, context);
        }
    }, {
        AUTHORISE_DELAY: 1000
    });

    return Socket_Io_Model;
});
