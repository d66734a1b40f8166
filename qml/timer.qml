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

    Timer {
        id: inner
        running: false
        repeat: true
        onTriggered: timer._callback_()
    }
}
