// The browser's peer-connection and capture calls over one native RTCPeerConnection
// object. Calls go down as JSON text; the object's signals come back as calls of the
// handlers that the user assigns on the instance.
define(["underscore", "backbone"], function (_, Backbone) {
    var RTCPeerConnection = Backbone.Model.extend({
        TAG: "RTCPeerConnection",
        el: null,
        usermedia: {},
        template: null,
        onaddstream: null,
        onremovestream: null,
        onerror: null,
        onIceCandidate: null,

        initialize: function (attributes, options) {
            console.log(this.TAG + ".initialize:");
            this.usermedia = {};
            this.template = Qt.createComponent("qrc:/rtcpeerconnection.qml");
            if (this.template.status === 1) {
                // The native connection is made with its ICE servers when the object completes;
                // a transport policy other than the default travels with them, as a browser's
                // configuration object.
                var servers = this.get("iceServers") || [];
                var policy = this.get("iceTransportPolicy");
                this.el = this.template.createObject(window.application, {
                    iceServers: JSON.stringify(policy && policy !== "all"
                                               ? { iceServers: servers, iceTransportPolicy: policy } : servers)
                });
                this.el.model = this;
            } else {
                console.log(this.TAG + "Error: " + this.template.errorString());
            }
            console.log(this.TAG + ".initialize: end");
        },

        getUserMedia: function (constraints, success, error) {
            this.usermedia = { success: success, error: error };
            this.el.getUserMedia(JSON.stringify(constraints));
        },

        createOffer: function (callback) {
            this.el.createOffer();
        },

        createAnswer: function () {
            this.el.createAnswer();
        },

        addStream: function (stream) {
            this.el.addMediaStream(stream);
        },

        // The stream is sent no more once the next offer has been answered.
        removeStream: function (stream) {
            this.el.removeMediaStream(stream);
        },

        // A failure of the native connection ({operation, message}) reaches `onerror` and
        // the error callback of the latest capture: a capture or negotiation that fails
        // must not leave the user before a black tile without a word.
        fail: function (failure) {
            console.log(this.TAG + ".fail: " + failure.operation + ": " + failure.message);
            if (typeof this.onerror === "function")
                this.onerror(failure);
            if (typeof this.usermedia.error === "function")
                this.usermedia.error(failure);
        },

        addIceCandidate: function (candidate) {
            this.el.addIceCandidate(JSON.stringify(candidate));
        },

        setRemoteDescription: function (description) {
            this.el.setRemoteDescription(JSON.stringify(description));
        },

        // The native object goes with the connection: a closed instance is dropped by its
        // owner, and keeping every closed object until the window closes would pile them up.
        close: function () {
            var el = this.el;
            if (!el)
                return;
            el.close();
            el.model = null;
            this.el = null;
            el.destroy();
        }
    });
    return RTCPeerConnection;
});
