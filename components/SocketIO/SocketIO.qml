import QtQuick 2.15
import Router 1.0 as Router

// The socket bridge of the script side: script values in, parsed payloads out through
// messageIO only, on top of the Router item's text payloads.
Item {
    id: root
    visible: false

    // Back-off between connection attempts (ms) and the weight of one incoming event
    // (bytes; heavier ones are dropped with a warning). Set before the first connect.
    property int reconnectionDelay: 5000
    property int reconnectionDelayMax: 25000
    property int maxIncomingBytes: 64 * 1024 * 1024

    signal messageIO(var message)
    // A namespace closed: the connection dropped (it is joined again when the connection
    // is back), it was left, or the server closed it.
    signal namespaceLeft(string nsp)

    // namespace -> what `of` was told to call after each of its joins
    property var joinListeners: ({})

    // Reuses the connection when it is already open or opening; `of` joins a namespace.
    // With `joined`, the namespace is one that the server must authorise on every join:
    // after each (re-)join its events wait, `joined(authorise)` is called, and
    // authorise(event, data) sends that event first and then what waited, in order.
    function connect(url) {
        bridge.connect(url);
        return {
            of: function (nsp, joined) {
                nsp = root.normalized(nsp);
                if (typeof joined === "function") {
                    root.joinListeners[nsp] = joined;
                    bridge.holdUntilAuthorised(nsp);
                } else {
                    // A handler for a reserved name, which no server may send, just joins.
                    bridge.on(nsp, "connect");
                }
                return root;
            }
        };
    }

    function text(event, data) {
        try {
            return data === undefined ? "" : JSON.stringify(data);
        } catch (e) {
            console.log("SocketIO.emit: payload is not JSON (" + event + "), null sent");
            return "";
        }
    }

    // No payload, or one that JSON cannot carry, goes out as a null argument.
    function emit(nsp, event, data) {
        bridge.emit(nsp, event, text(event, data));
    }

    // Each value of `list` as its own event, in order, in one call to the bridge: a chat
    // that hands back a burst of records pays one serialisation and one call for all.
    // A value that JSON cannot carry goes out as a null argument, as with emit.
    function emitEach(nsp, event, list) {
        var payload;
        try {
            payload = JSON.stringify(list);
        } catch (e) {
            for (var i = 0; i < list.length; ++i)
                emit(nsp, event, list[i]);
            return;
        }
        bridge.emitEach(nsp, event, payload);
    }

    // The callback is reached through the caller's own registry, from messageIO; calling
    // it here as well would run every handler twice.
    function on(nsp, event, callback) {
        bridge.on(nsp, event);
    }

    function disconnect(nsp) {
        delete root.joinListeners[root.normalized(nsp)];
        bridge.disconnect(nsp);
    }

    // As the bridge reports it: "" is "/", and a name without a leading "/" gets one.
    function normalized(nsp) {
        nsp = String(nsp || "");
        return nsp.charAt(0) === "/" ? nsp : "/" + nsp;
    }

    function parse(text) {
        try {
            return JSON.parse(text);
        } catch (e) {
            return text; // a string payload arrives as the bare text
        }
    }

    function onJoined(nsp) {
        var joined = root.joinListeners[nsp];
        if (!joined)
            return;
        joined(function (event, data) {
            bridge.authorise(nsp, event, root.text(event, data));
        });
    }

    Router.SocketIO {
        id: bridge
        reconnectionDelay: root.reconnectionDelay
        reconnectionDelayMax: root.reconnectionDelayMax
        maxIncomingBytes: root.maxIncomingBytes
        onSocketConnect: function (nsp) { root.onJoined(nsp); }
        onSocketDisconnect: function (nsp) { root.namespaceLeft(nsp); }
        onSocketMessage: function (nsp, name, message) { root.messageIO({ nsp: nsp, data: [name, root.parse(message)] }); }
    }
}
