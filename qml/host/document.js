// The browser's `document` and `location` as the script libraries use them. Depends on
// nothing; included into the context of qrc:/window.js.

function createElement(name) {
    var tag = String(name).toUpperCase();
    return {
        nodeName: tag,
        tagName: tag,
        async: true,
        charset: "",
        type: "",
        attributes: {},
        setAttribute: function (key, value) { this.attributes[key] = value; },
        getAttribute: function (key) { return this.attributes[key]; }
    };
}

var document = {
    createElement: createElement,
    documentElement: { contains: true },
    readyState: "complete",
    body: createElement("body"),
    // The DOM-query library raises its global request events only when initEvent names
    // the event, so the event object has to remember its type.
    createEvent: function (kind) {
        return { initEvent: function (type, bubbles, cancelable) { this.type = type; } };
    },
    // The DOM-query library hands its global request events (ajaxStart, ajaxError, ...) to
    // dispatchEvent; they go on to the program-wide bus (the model library's event
    // methods, mixed in by the root window) with their argument list as one argument.
    dispatchEvent: function (event) {
        if (typeof this.trigger === "function")
            this.trigger(event.type, event._args);
        return true;
    }
};

var location = { href: "" };

function getComputedStyle() {}
