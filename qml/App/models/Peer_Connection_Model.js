// The live side of one peer: its socket namespace, the events that arrive on it, and the
// two WebRTC connections with it (outgoing `connectionesr`: our streams to the peer;
// incoming `connectionrse`: the peer's streams to us).
define(["underscore", "backbone", "socket.io"], function (_, Backbone, Socket_Io_Model) {
    var CANDIDATE_DELAY = 3000;
    var OPTIONAL_PARAMETERS = { optional: [{ DtlsSrtpKeyAgreement: true }] };

    var received = ["getOfferESR", "getNegotiationNeededESR", "getAnswerRSE", "getCandidateESR",
                    "getCandidateRSE", "getStatusESR", "getMessageSR", "getDialerRSE",
                    "getAnimationSR", "getAddPeerSA", "getRemovePeerSA", "getHangupRSE"];

    function loadWrapper() {
        var Wrapper = null;
        window.require(["rtcpeerconnection"], function (Module) { Wrapper = Module; });
        return Wrapper;
    }

    var Peer_Connection_Model = Backbone.Model.extend({
        TAG: "Peer_Connection_Model",

        initialize: function (attributes, options) {
            this.peer = options.peer;
            this.appmodel = options.appmodel;
            this.connectionesr = null;
            this.connectionrse = null;
            this.candidates = { esr: [], rse: [] };
            var supplier = this.appmodel.peers && this.appmodel.peers.getSupplier();
            this.socket = new Socket_Io_Model({
                id: this.get("id"),
                url: this.appmodel.get("url"),
                supplier: this.peer.get("supplier"),
                "connect.sid": supplier ? supplier.get("connect.sid") : undefined
            });
            this.socket.connect(this.appmodel.get("url"), { secure: true, transports: ["websocket"] });
            _.each(received, function (event) {
                this.socket.on(event, this[event], this);
            }, this);
        },

        createConnection: function () {
            var RTCPeerConnection = loadWrapper();
            return Peer_Connection_Model.getRawPeerConnection(this.appmodel.get("ice_servers"),
                                                              OPTIONAL_PARAMETERS, RTCPeerConnection);
        },

        emit: function (event, payload) {
            this.socket.emit(event, payload);
        },

        // --- outgoing: our streams to the peer ------------------------------------------

        captureDevice: function () {
            if (!this.connectionesr)
                this.connectionesr = this.createConnection();
            return this.connectionesr;
        },

        setOfferESR: function () {
            var self = this;
            var connection = this.captureDevice();
            connection.onIceCandidate = function (candidate) { self.emit("setCandidateESR", candidate); };
            var supplier = this.appmodel.peers.getSupplier();
            if (supplier)
                supplier.streams.each(function (stream) { connection.addStream(stream.stream); });
            connection.onLocalDescription = function (description) {
                self.emit("setOfferESR", { data: description });
            };
            connection.createOffer();
        },

        setNegotiationNeeded: function () {
            var self = this;
            if (!this.connectionesr)
                return;
            this.connectionesr.onLocalDescription = function (description) {
                self.emit("setNegotiationNeededESR", { data: description });
            };
            this.connectionesr.createOffer();
        },

        addStream: function (stream) {
            if (this.connectionesr)
                this.connectionesr.addStream(stream);
        },

        removeStream: function (stream) {
            if (this.connectionesr && typeof this.connectionesr.removeStream === "function")
                this.connectionesr.removeStream(stream);
        },

        getAnswerRSE: function (event) {
            if (!this.connectionesr) {
                console.log(this.TAG + ".getAnswerRSE: no outgoing connection, answer dropped");
                return;
            }
            this.connectionesr.setRemoteDescription(event.data);
        },

        // --- incoming: the peer's streams to us -----------------------------------------

        getOfferESR: function (event) {
            var self = this;
            if (!this.connectionrse)
                this.connectionrse = this.createConnection();
            var connection = this.connectionrse;
            connection.onaddstream = function (stream) {
                self.peer.streams.add({ id: stream.id, recordable: true },
                                      { peer: self.peer, stream: stream, appmodel: self.appmodel });
                self.peer.set("status", "stream");
            };
            // The peer stopped sending it (a renegotiation without it).
            connection.onremovestream = function (stream) {
                var record = self.peer.streams.get(stream.id);
                if (record) {
                    self.peer.streams.remove(record);
                    record.stop();
                }
            };
            connection.onIceCandidate = function (candidate) { self.emit("setCandidateRSE", candidate); };
            connection.setRemoteDescription(event.data);
            this.answerWith(connection);
        },

        getNegotiationNeededESR: function (event) {
            if (!this.connectionrse)
                return;
            this.connectionrse.setRemoteDescription(event.data);
            this.answerWith(this.connectionrse);
        },

        answerWith: function (connection) {
            var self = this;
            connection.onLocalDescription = function (description) {
                self.emit("setAnswerRSE", { data: description });
            };
            connection.createAnswer();
        },

        // --- candidates, applied in batches ---------------------------------------------

        getCandidateESR: function (candidate) {
            this.bufferCandidate("rse", candidate);
        },

        getCandidateRSE: function (candidate) {
            this.bufferCandidate("esr", candidate);
        },

        bufferCandidate: function (direction, candidate) {
            var self = this;
            var buffer = this.candidates[direction];
            buffer.push(candidate);
            if (buffer.length > 1)
                return;
            _.delay(function () {
                var batch = self.candidates[direction];
                self.candidates[direction] = [];
                var connection = self["connection" + direction];
                if (!connection) {
                    console.log(self.TAG + ".bufferCandidate: connection closed, " + batch.length + " candidates dropped");
                    return;
                }
                _.each(batch, function (item) { connection.addIceCandidate(item); });
            }, CANDIDATE_DELAY);
        },

        // --- presence, chat, calls, animations -------------------------------------------

        getStatusESR: function (event) {
            // A peer's own attributes never make it the user's record.
            this.peer.set(_.omit(event.data, "supplier"));
            if (this.peer.get("status") !== "stream")
                this.peer.streams.reset();
        },

        getMessageSR: function (event) {
            this.peer.messages.addMessages(event.data);
        },

        // The list that holds this peer: announcements about peers act on it.
        peerList: function () {
            return this.peer.collection || this.appmodel.peers;
        },

        getDialerRSE: function (event) {
            this.peerList().trigger("on.get.dialer.rse", event.dialer);
        },

        getAnimationSR: function (event) {
            this.trigger("on.get.animation", event);
        },

        getAddPeerSA: function (event) {
            if (event && event.data && event.data.id !== undefined)
                this.peerList().getModel(_.pick(event.data, "id"));
        },

        getRemovePeerSA: function (event) {
            var peers = this.peerList();
            var id = _.isObject(event.data) ? event.data.id : event.data;
            var peer = peers.get(id);
            if (peer)
                peers.remove(peer);
        },

        getHangupRSE: function () {},

        setMessageES: function (attributes) {
            this.emit("setMessageES", { data: attributes });
        },

        setDialerRSE: function (attributes) {
            this.emit("setDialerRSE", { dialer: attributes });
        },

        close: function () {
            if (this.connectionesr)
                this.connectionesr.close();
            if (this.connectionrse)
                this.connectionrse.close();
            this.connectionesr = null;
            this.connectionrse = null;
        },

        disconnect: function () {
            this.socket.disconnect();
        }
    }, {
        getRawPeerConnection: function (servers, params, Wrapper) {
            Wrapper = Wrapper || loadWrapper();
            return new Wrapper({ iceServers: servers || [] }, params || OPTIONAL_PARAMETERS);
        }
    });
    return Peer_Connection_Model;
});
