// Engine timers behind setTimeOut and setInterval, and the clear behind clearTimeout and
// clearInterval. Needs only `window.application`, the parent of every timer item.
// As in a browser: a cleared timer never runs its callback again, and a callback that
// throws is logged; a timeout is done either way, an interval keeps its schedule.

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

function describeError(error) {
    var text = String(error);
    if (error && error.fileName)
        text += " (" + error.fileName + ":" + error.lineNumber + ")";
    return text;
}

function runTimerCallback(name, callback) {
    try {
        callback();
    } catch (error) {
        console.warn("window." + name + ": Error: " + describeError(error));
    }
}

function setTimeOut(callback, wait) {
    var timer = createTimer();
    if (!timer)
        return null;
    timer.setTimeout(function () {
        // Freed before the callback runs, so that a throw cannot leave the item behind.
        clearTimer(timer);
        runTimerCallback("setTimeout", callback);
    }, wait || 0);
    return timer;
}

function setInterval(callback, wait) {
    var timer = createTimer();
    if (!timer)
        return null;
    timer.setInterval(function () { runTimerCallback("setInterval", callback); }, wait || 0);
    return timer;
}

// Safe on anything: null, a number, a timer that has already run (its item may be gone).
function clearTimer(timer) {
    if (!timer || typeof timer.clear !== "function")
        return;
    timer.clear();
    timer.destroy();
}
