// A peer: a channel or user of the platform, the signed-in user's own record included.
// It owns its streams, messages and attachments and, once in the peer list, its
// connection. The user's own record is also the capture device and its status is sent
// to the server on every change.
define(["underscore", "backbone",
        "App/models/App_Base_Record",
        "App/collections/Streams_Models_Collection",
        "App/collections/Chat_Message_Collection",
        "App/collections/Attachments_Models_Collection",
        "App/models/Peer_Connection_Model"],
function (_, Backbone, App_Base_Record, Streams_Models_Collection, Chat_Message_Collection,
          Attachments_Models_Collection, Peer_Connection_Model) {
    var statusColors = {
        stream: "#00ffff",
        onlive: "#477ab5",
        online: "#9bd349",
        "private": "#9c9f38",
        censure: "#710000",
        offline: "#cccccc"
    };

    // A search can hold a thousand peers that are never opened: each of the peer's lists is
    // made when it is first read, and is then the peer's own property as if made at once.
    function defineOnFirstUse(prototype, name, make) {
        function own(record, value) {
            Object.defineProperty(record, name, { value: value, writable: true, configurable: true, enumerable: true });
            return value;
        }
        Object.defineProperty(prototype, name, {
            configurable: true,
            get: function () { return own(this, make.call(this)); },
            set: function (value) { own(this, value); }
        });
    }

    var Peer_Base_Model = App_Base_Record.extend({
        TAG: "Peer_Base_Model",
        path: "/peers",
        // How often an answer to a call looks again for the peer's connection.
        REPLY_RETRY: 3000,

        initialize: function (attributes, options) {
            App_Base_Record.prototype.initialize.apply(this, arguments);
            this.connection = null;
            this.on("change:status", this.onStatusChange, this);
        },

        constraints: function () {
            return {
                minWidth: 160,
                minHeight: 120,
                maxWidth: 320,
                maxHeight: 240,
                minFrameRate: this.get("minFrameRate"),
                maxFrameRate: this.get("maxFrameRate")
            };
        },

        isSupplier: function () {
            return this.get("supplier") === true;
        },

        connect: function () {
            if (this.connection)
                return;
            this.connection = new Peer_Connection_Model({ id: this.get("id") },
                                                        { peer: this, appmodel: this.appmodel });
            if (this.isSupplier())
                this.set("status", "online");
        },

        disconnect: function () {
            this.left = true;
            this.cancelReply();
            if (this.connection) {
                this.connection.close();
                this.connection.disconnect();
            }
            if (this.isSupplier())
                this.set("status", "offline");
        },

        // Leaves the namespace and closes the connections without touching the status:
        // used when the whole list is dropped at sign-out.
        release: function () {
            this.left = true;
            this.cancelReply();
            if (!this.connection)
                return;
            this.connection.close();
            this.connection.disconnect();
        },

        // The socket writes the attributes out as JSON text within this call, so a record
        // with the library's own toJSON needs no copy of them first.
        send: function (message) {
            this.connection.setMessageES(this.attributesOf(message));
        },

        // As send(message) for each, in one trip through the socket.
        sendEach: function (messages) {
            this.connection.setMessagesES(_.map(messages, this.attributesOf, this));
        },

        attributesOf: function (message) {
            var plain = message instanceof Backbone.Model && message.toJSON === Backbone.Model.prototype.toJSON;
            return plain ? message.attributes : message.toJSON ? message.toJSON() : message;
        },

        call: function (attributes) {
            this.connection.setDialerRSE(attributes);
        },

        // Sends our streams to this peer, waiting for its connection when it has none
        // yet. The wait ends when the peer leaves, the session ends or we stop streaming.
        reply: function () {
            var self = this;
            this.cancelReply();
            if (this.left) {
                console.log(this.TAG + ".reply: peer " + this.id + " has left, no offer");
                return;
            }
            var own = this.appmodel && this.appmodel.peers && this.appmodel.peers.getSupplier();
            if (!own || own.get("status") !== "stream") {
                console.log(this.TAG + ".reply: not streaming any more, no offer for " + this.id);
                return;
            }
            if (this.connection) {
                this.connection.setOfferESR();
                return;
            }
            this.replyTimer = setTimeout(function () {
                self.replyTimer = null;
                self.reply();
            }, this.REPLY_RETRY);
        },

        cancelReply: function () {
            if (this.replyTimer)
                clearTimeout(this.replyTimer);
            this.replyTimer = null;
        },

        offer: function () {
            this.connection.setOfferESR();
        },

        getStatusColor: function () {
            return statusColors[this.get("status")];
        },

        onStatusChange: function () {
            if (this.isSupplier() && !this.isNew())
                // A partial save whose answer is not merged: the server's copy of the record
                // does not carry the client-side flags (supplier, select, ...).
                this.sync("patch", this, { attrs: { status: this.get("status") } });
        },

        // The user's own streams go out to every other peer's outgoing connection.
        eachReceiver: function (action) {
            var peers = this.appmodel && this.appmodel.peers;
            if (!peers)
                return;
            peers.each(function (peer) {
                if (peer.isSupplier() || peer.get("browser") === "firefox" || !peer.connection)
                    return;
                action(peer.connection);
            });
        },

        onStreamAdded: function (stream) {
            if (!this.isSupplier())
                return;
            this.eachReceiver(function (connection) {
                connection.addStream(stream.stream);
                connection.setNegotiationNeeded();
            });
            this.set("status", "stream");
        },

        onStreamRemoved: function (stream) {
            if (!this.isSupplier())
                return;
            this.eachReceiver(function (connection) {
                connection.removeStream(stream.stream);
                connection.setNegotiationNeeded();
            });
        },

        onStreamsEmpty: function () {
            if (this.isSupplier())
                this.set("status", "online");
        },

        // --- capture (the user's own record only) ---------------------------------------

        requireSupplier: function (operation) {
            if (!this.isSupplier())
                throw this.TAG + "." + operation + ": Only supplier peer!";
        },

        getCamera: function (camera) {
            this.requireSupplier("getCamera");
            camera = camera || (this.appmodel.cameras && this.appmodel.cameras.first());
            if (!camera) {
                console.log(this.TAG + ".getCamera: no camera to capture from");
                return;
            }
            this.capture("camera", {
                video: { mediaSource: "camera", mandatory: this.constraints(), deviceId: camera.get("deviceId"),
                         optional: [{ bandwidth: this.get("bandwidth") }] },
                audio: true
            }, camera);
        },

        getScreen: function () {
            this.requireSupplier("getScreen");
            this.capture("screen", {
                video: { mediaSource: "screen", mandatory: this.constraints(), deviceId: "",
                         optional: [{ bandwidth: this.get("bandwidth") }] },
                audio: true
            });
        },

        getAudio: function () {
            this.requireSupplier("getAudio");
            this.capture("audio", { video: false, audio: true });
        },

        capture: function (mediaSource, constraints, camera) {
            var self = this;
            this.connect();
            var device = this.connection.captureDevice();
            device.getUserMedia(constraints, function (stream) {
                var options = { peer: self, stream: stream, appmodel: self.appmodel };
                if (camera)
                    options.camera = camera;
                var record = self.streams.add({ id: stream.id, recordable: true, mediaSource: mediaSource }, options);
                record.set("select", true);
            }, function () {
                var message = self.appmodel.t("App.error.plugin");
                self.trigger("app.error.plugin", message);
            });
        }
    }, {
        OFFLINE: "offline",
        ONLINE: "online",
        CENSURE: "censure",
        STREAM: "stream",
        PRIVATE: "private"
    });

    defineOnFirstUse(Peer_Base_Model.prototype, "streams", function () {
        var streams = new Streams_Models_Collection([], { appmodel: this.appmodel });
        streams.on("add", this.onStreamAdded, this);
        streams.on("remove", this.onStreamRemoved, this);
        streams.on("empty", this.onStreamsEmpty, this);
        return streams;
    });
    defineOnFirstUse(Peer_Base_Model.prototype, "messages", function () {
        return new Chat_Message_Collection([], { appmodel: this.appmodel, peer: this });
    });
    defineOnFirstUse(Peer_Base_Model.prototype, "attachments", function () {
        return new Attachments_Models_Collection([], { appmodel: this.appmodel });
    });
    return Peer_Base_Model;
});
