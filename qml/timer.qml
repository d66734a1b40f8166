import QtQuick 2.15

// One engine timer behind setTimeOut and setInterval of the script host.
Item {
    id: timer
    property var _callback_: null

    function setTimeout(callback, interval) {
        _callback_ = callback;
        inner.interval = interval;
        inner.repeat = false;
        inner.start();
    }

    function setInterval(callback, interval) {
        _callback_ = callback;
        inner.interval = interval;
        inner.repeat = true;
        inner.start();
    }

    // Stops the timer for good, at once. Destroying the item is deferred by the engine, and
    // a trigger that is already due (another timer's callback clearing this one in the same
    // turn) would still run; a stopped timer with no callback cannot.
    function clear() {
        inner.stop();
        _callback_ = null;
    }

    Timer {
        id: inner
        running: false
        repeat: true
        onTriggered: {
            var callback = timer._callback_;
            if (callback)
                callback();
        }
    }
}
