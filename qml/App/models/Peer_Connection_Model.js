// The live side of one peer: its socket namespace, the events that arrive on it, and the
// two WebRTC connections with it (outgoing `connectionesr`: our streams to the peer;
// incoming `connectionrse`: the peer's streams to us).
define(["underscore", "backbone", "socket.io"], function (_, Backbone, Socket_Io_Model) {
    var CANDIDATE_DELAY = 3000;
    var OPTIONAL_PARAMETERS = { optional: [{ DtlsSrtpKeyAgreement: true }] };

    // What only this client decides about a record: its identity and the interface's
    // own flags. A peer's new attributes never carry them.
    var LOCAL_ATTRIBUTES = ["id", "supplier", "select", "chat", "list", "sound"];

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
                                                              OPTIONAL_PARAMETERS, RTCPeerConnection,
                                                              this.appmodel.get("ice_transport_policy"));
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

        // The engine timer behind the candidate batches; tests put a hand-driven one here.
        schedule: function (callback, wait) {
            return _.delay(callback, wait);
        },

        bufferCandidate: function (direction, candidate) {
            var self = this;
            var buffer = this.candidates[direction];
            buffer.push(candidate);
            if (buffer.length > 1)
                return;
            this.schedule(function () {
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

        // New attributes of this peer; they never make it the user's record nor another
        // peer, and the user's own status is the user's own.
        getStatusESR: function (event) {
            var data = event && event.data;
            if (!_.isObject(data) || _.isArray(data)) {
                console.warn(this.TAG + ".getStatusESR: payload without attributes dropped");
                return;
            }
            if (this.peer.isSupplier()) {
                console.warn(this.TAG + ".getStatusESR: the user's own record does not take remote attributes");
                return;
            }
            if (data.id !== undefined && String(data.id) !== String(this.peer.id)) {
                console.warn(this.TAG + ".getStatusESR: attributes for peer " + String(data.id).slice(0, 40)
                             + " on the namespace of " + this.peer.id + " dropped");
                return;
            }
            this.peer.set(_.omit(data, LOCAL_ATTRIBUTES));
            if (this.peer.get("status") !== "stream")
                this.removeStreams();
        },

        // One by one, so that views following "remove" drop each one, and stopped.
        removeStreams: function () {
            var streams = this.peer.streams;
            var tag = this.TAG;
            _.each(streams.toArray(), function (stream) {
                streams.remove(stream);
                try {
                    stream.stop();
                } catch (e) {
                    console.warn(tag + ".removeStreams: stream " + stream.id + " could not be stopped (" + e + ")");
                }
            });
        },

        getMessageSR: function (event) {
            this.peer.messages.receive(event);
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

        // The id that a peer-list announcement names, or undefined.
        announcedId: function (event) {
            var data = event && event.data;
            return _.isObject(data) ? data.id : data;
        },

        // Announcements never touch the user's own record.
        isOwnId: function (id) {
            var supplier = this.appmodel.peers && this.appmodel.peers.getSupplier();
            return supplier !== null && supplier !== undefined && String(supplier.id) === String(id);
        },

        getAddPeerSA: function (event) {
            var id = this.announcedId(event);
            if (id === undefined || id === null || _.isObject(id))
                return;
            if (this.isOwnId(id)) {
                console.warn(this.TAG + ".getAddPeerSA: an announcement of the user's own record ignored");
                return;
            }
            this.peerList().getModel({ id: id });
        },

        getRemovePeerSA: function (event) {
            var peers = this.peerList();
            var id = this.announcedId(event);
            var peer = id === undefined || id === null || _.isObject(id) ? null : peers.get(id);
            if (!peer)
                return;
            if (peer.isSupplier() || this.isOwnId(id)) {
                console.warn(this.TAG + ".getRemovePeerSA: the user's own record is never removed by an announcement");
                return;
            }
            peers.remove(peer);
        },

        getHangupRSE: function () {},

        setMessageES: function (attributes) {
            this.emit("setMessageES", { data: attributes });
        },

        // Several messages, each its own "setMessageES", in one go.
        setMessagesES: function (list) {
            this.socket.emitEach("setMessageES", _.map(list, function (attributes) { return { data: attributes }; }));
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
        // `policy`: "relay" gathers relayed candidates only (behind a firewall that lets
        // nothing else through); anything else, "all".
        getRawPeerConnection: function (servers, params, Wrapper, policy) {
            Wrapper = Wrapper || loadWrapper();
            return new Wrapper({ iceServers: servers || [], iceTransportPolicy: policy === "relay" ? "relay" : "all" },
                               params || OPTIONAL_PARAMETERS);
        }
    });
    return Peer_Connection_Model;
});
