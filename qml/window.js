.pragma library
// The browser that the interface's script modules expect, inside the QML engine: the
// module loader and `window`, with `document`, timers, file and form helpers and the
// event logger from the files under host/ (each depends on nothing above the host).
// One instance for the whole engine; every module is evaluated in this file's context.

var global = (function () { return this; })();

Qt.include("qrc:/host/document.js");
Qt.include("qrc:/host/timers.js");
Qt.include("qrc:/host/forms.js");
Qt.include("qrc:/host/events.js");

// The DOM-query library reads these from the global object, not from this scope.
global.document = document;
global.location = location;
global.getComputedStyle = getComputedStyle;

Qt.include("qrc:/require.js");

var window = {
    qt: true,
    socketio: null,
    c_window: null,
    analytics: null,
    stackView: null,
    require: require,
    application: null,
    document: document,
    location: location,
    XMLHttpRequest: XMLHttpRequest,
    JSON: JSON,
    // The bridge has no windows of its own: a web address opens in the system browser.
    open: function (url, name, specs) { return openExternally(url); },
    setSetting: function (key, value) { window.c_window.setSetting(key, value); },
    getSetting: function (key) { return window.c_window.getSetting(key); },
    setPhoto: function (item, name) { return window.c_window.setPhoto(item, name); },
    // Photos are not kept (setPhoto stores nothing), so there is none to give back.
    getPhoto: function (item, name) { return ""; },
    enumerateDevices: function () { return window.c_window.enumerateDevices(); },
    setEventContext: setEventContext
};
window.self = window;
var self = window;
global.window = window;
global.self = window;

// Loading from the resources is synchronous: callbacks run before require() returns.
requirejs.nextTick = function (fn) { fn(); };
requirejs.s.contexts._.nextTick = requirejs.nextTick;
// A module file that defines nothing (missing or broken) is an error, not an empty module.
requirejs.config({ enforceDefine: true, waitSeconds: 0 });

// The engine's Function.prototype.bind is read-only, so the utility library's own
// `_.bind = ...` silently keeps the native one, called with the library as `this`. Give
// the library a working bind (context first, then leading arguments) once it is defined.
requirejs.onResourceLoad = function (context, map) {
    if (map.id !== "underscore")
        return;
    var _ = context.defined.underscore;
    if (_ && _.bind === Function.prototype.bind) {
        Object.defineProperty(_, "bind", {
            value: function (func, bindTo) {
                return Function.prototype.bind.apply(func, Array.prototype.slice.call(arguments, 1));
            },
            writable: true,
            configurable: true
        });
    }
};

requirejs.load = function (context, moduleName, url) {
    var config = (context && context.config) || {};
    var node = requirejs.createNode(config, moduleName, url);
    if (config.onNodeCreated)
        config.onNodeCreated(node, config, moduleName, url);
    node.setAttribute("data-requirecontext", context.contextName);
    node.setAttribute("data-requiremodule", moduleName);
    node.src = url;
    console.log("require.load: " + moduleName);
    Qt.include("qrc:/" + moduleName + ".js");
    context.completeLoad(moduleName);
    return node;
};

// The browser names that the libraries call (the utility library through setTimeOut).
global.setTimeout = setTimeOut;
global.clearTimeout = clearTimer;
global.setInterval = setInterval;
global.clearInterval = clearTimer;

function openExternally(url) {
    var text = String(url || "");
    if (!/^https?:\/\//i.test(text)) {
        console.log("window.open: only web addresses open");
        return null;
    }
    Qt.openUrlExternally(text);
    return null;
}

function attachMediaStream(element, stream) {
    element.source = stream;
    stream.start();
}
