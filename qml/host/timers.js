// Engine timers behind setTimeOut and setInterval, and the clear behind clearTimeout and
// clearInterval. Needs only `window.application`, the parent of the timer item.
// As in a browser: a cleared timer never runs its callback again, and a callback that
// throws is logged; a timeout is done either way, an interval keeps its schedule; timers
// due at the same moment run in the order they were set.
//
// Every request arms a time-out, so timers are plain handles in one queue that a single
// engine timer item serves, armed for the earliest; the item goes when the queue is empty.

var timerComponent = null;
var schedulerItem = null;
var queue = [];          // handles by due time, then by the order they were set
var timerSequence = 0;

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

function enqueue(handle) {
    var i = queue.length;
    while (i > 0 && queue[i - 1].due > handle.due)
        i -= 1;
    queue.splice(i, 0, handle);
}

// Arms the engine timer for the earliest handle, or lets the item go when none is left.
function rearm() {
    if (queue.length === 0) {
        if (schedulerItem) {
            schedulerItem.clear();
            schedulerItem.destroy();
            schedulerItem = null;
        }
        return;
    }
    if (!schedulerItem) {
        schedulerItem = createTimer();
        if (!schedulerItem)
            return;
    }
    schedulerItem.clear();
    schedulerItem.setTimeout(runDue, Math.max(0, queue[0].due - Date.now()));
}

// Runs what is due now; timers set by these callbacks wait for a later turn.
function runDue() {
    var now = Date.now();
    var due = [];
    while (queue.length > 0 && queue[0].due <= now)
        due.push(queue.shift());
    for (var i = 0; i < due.length; i += 1) {
        var handle = due[i];
        if (handle.cleared)
            continue;
        if (handle.interval === null) {
            handle.cleared = true;
            runTimerCallback("setTimeout", handle.callback);
        } else {
            runTimerCallback("setInterval", handle.callback);
            if (!handle.cleared) {
                handle.due = Math.max(now, handle.due) + handle.interval;
                enqueue(handle);
            }
        }
    }
    rearm();
}

function arm(callback, wait, repeat) {
    if (typeof callback !== "function")
        return null;
    var delay = Math.max(0, Number(wait) || 0);
    timerSequence += 1;
    var handle = {
        id: timerSequence,
        callback: callback,
        due: Date.now() + delay,
        interval: repeat ? Math.max(1, delay) : null,
        cleared: false
    };
    enqueue(handle);
    rearm();
    return handle;
}

function setTimeOut(callback, wait) {
    return arm(callback, wait, false);
}

function setInterval(callback, wait) {
    return arm(callback, wait, true);
}

// Safe on anything: null, a number, a timer that has already run.
function clearTimer(timer) {
    if (!timer || typeof timer !== "object" || timer.cleared !== false)
        return;
    timer.cleared = true;
    var index = queue.indexOf(timer);
    if (index >= 0) {
        queue.splice(index, 1);
        if (index === 0)
            rearm();
    }
}
