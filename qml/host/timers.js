// Engine timers behind setTimeOut and setInterval. Needs only `window.application`, the
// parent of every timer item.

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

function clearTimer(timer) {
    if (timer && typeof timer.destroy === "function")
        timer.destroy();
}
