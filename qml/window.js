.pragma library
// The browser that the interface's script modules expect, inside the QML engine: the
// module loader, `window`, `document`, timers, file and form helpers and the event logger.
// One instance for the whole engine; every module is evaluated in this file's context.

var global = (function () { return this; })();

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
    open: function (url, name, specs) { return window.c_window.open(url, name, specs); },
    setSetting: function (key, value) { window.c_window.setSetting(key, value); },
    getSetting: function (key) { return window.c_window.getSetting(key); },
    setPhoto: function (item, name) { return window.c_window.setPhoto(item, name); },
    getPhoto: function (item, name) { return window.c_window.getPhoto(item, name); },
    enumerateDevices: function () { return window.c_window.enumerateDevices(); }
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

// --- timers -----------------------------------------------------------------------

var timerComponent = null;

function createTimer() {
    if (!timerComponent)
        timerComponent = Qt.createComponent("qrc:/timer.qml");
    if (timerComponent.status !== 1) {
        console.log("window.createTimer: Error: " + timerComponent.errorString());
        return null;
    }
    return timerComponent.createObject(window.application);
}

function setTimeOut(callback, wait) {
    var timer = createTimer();
    if (!timer)
        return null;
    timer.setTimeout(function () {
        callback();
        timer.destroy();
    }, wait || 0);
    return timer;
}

function setInterval(callback, wait) {
    var timer = createTimer();
    if (!timer)
        return null;
    timer.setInterval(callback, wait || 0);
    return timer;
}

// The browser names that the libraries call (the utility library through setTimeOut).
function clearTimer(timer) {
    if (timer && typeof timer.destroy === "function")
        timer.destroy();
}
global.setTimeout = setTimeOut;
global.clearTimeout = clearTimer;
global.setInterval = setInterval;
global.clearInterval = clearTimer;

// --- files and forms --------------------------------------------------------------

function createItem(url) {
    var component = Qt.createComponent(url);
    if (component.status !== 1) {
        console.log("window.createItem: Error: " + component.errorString());
        return null;
    }
    return component.createObject(window.application);
}

function File() {
    this.item = createItem("qrc:/file.qml");
}
File.prototype.read = function (url) {
    var info = this.item.read(url);
    for (var key in info)
        this[key] = info[key];
    return info;
};
File.prototype.write = function (arrayBuffer, url) {
    return this.item.write(arrayBuffer, url === undefined ? "" : url);
};

function FormData() {
    this.item = createItem("qrc:/formdata.qml");
}
FormData.prototype.append = function (key, value) {
    if (value instanceof File)
        this.item.append(key, value.path, 'form-data; name="' + key + '"; filename="' + value.name + '"');
    else
        this.item.append(key, value, 'form-data; name="' + key + '"');
};
// `callbacks` may carry success(response), error(status, response) and progress(sent,
// total); the item is freed once the request has ended. The item reports a failed
// request through `failed` where it has one, and progress where it reports it.
FormData.prototype.submit = function (url, type, callbacks) {
    callbacks = callbacks || {};
    var item = this.item;
    this.item = null;
    if (!item) {
        if (callbacks.error)
            callbacks.error(0, "");
        return;
    }
    item.complete.connect(function (response) {
        item.destroy();
        if (callbacks.success)
            callbacks.success(response);
    });
    if (item.failed && typeof item.failed.connect === "function") {
        item.failed.connect(function (status, response) {
            item.destroy();
            if (callbacks.error)
                callbacks.error(status, response);
        });
    }
    if (callbacks.progress && item.progress && typeof item.progress.connect === "function")
        item.progress.connect(callbacks.progress);
    item.submit(url, type);
};

// --- media ------------------------------------------------------------------------

function attachMediaStream(element, stream) {
    element.source = stream;
    stream.start();
}

// --- usage events -----------------------------------------------------------------

function supplierPeer() {
    var view = window.application && window.application.view;
    var peers = view && view.model && view.model.peers;
    return peers ? peers.findWhere({ supplier: true }) : null;
}

function logEventAmplitude(eventName) {
    var supplier = supplierPeer();
    if (!supplier)
        return;
    var model = window.application.view.model;
    var body = JSON.stringify({
        api_key: model.get("amplitude_api_key"),
        events: [{
            platform: model.get("os"),
            device_id: model.get("ga_session_id"),
            user_id: supplier.get("id"),
            country: supplier.get("country"),
            city: supplier.get("city"),
            event_type: eventName
        }]
    });
    var request = new XMLHttpRequest();
    request.open("POST", model.get("amplitude_url"));
    request.setRequestHeader("Content-Type", "application/json");
    request.setRequestHeader("Accept", "*/*");
    request.send(body);
}

function logEvent(eventName) {
    logEventAmplitude(eventName);
    if (window.analytics)
        window.analytics.logEvent(eventName);
}
