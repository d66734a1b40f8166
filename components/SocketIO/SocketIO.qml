import QtQuick 2.15
import Router 1.0 as Router

// The socket bridge of the script side: script values in, parsed payloads out through
// messageIO only, on top of the Router item's text payloads.
Item {
    id: root
    visible: false

    signal messageIO(var message)

    // Reuses the connection when it is already open or opening; `of` joins a namespace.
    function connect(url) {
        bridge.connect(url);
        return {
            of: function (nsp) {
                // A handler for a reserved name, which no server may send, just joins.
                bridge.on(nsp, "connect");
                return root;
            }
        };
    }

    // No payload, or one that JSON cannot carry, goes out as a null argument.
    function emit(nsp, event, data) {
        var text;
        try {
            text = data === undefined ? undefined : JSON.stringify(data);
        } catch (e) {
            console.log("SocketIO.emit: payload is not JSON (" + event + "), null sent");
        }
        bridge.emit(nsp, event, text === undefined ? "" : text);
    }

    // The callback is reached through the caller's own registry, from messageIO; calling
    // it here as well would run every handler twice.
    function on(nsp, event, callback) {
        bridge.on(nsp, event);
    }

    function disconnect(nsp) {
        bridge.disconnect(nsp);
    }

    function parse(text) {
        try {
            return JSON.parse(text);
        } catch (e) {
            return text; // a string payload arrives as the bare text
        }
    }

    Router.SocketIO {
        id: bridge
        onSocketMessage: function (nsp, name, message) { root.messageIO({ nsp: nsp, data: [name, root.parse(message)] }); }
    }
}
