.pragma library
// The measuring shared by both sides, so that they are judged alike.

var RESULTS = 1000;
var CELL = 150;

function find(item, name) {
    if (!item)
        return null;
    if (item.objectName === name)
        return item;
    for (var i = 0; i < item.children.length; i += 1) {
        var found = find(item.children[i], name);
        if (found)
            return found;
    }
    return null;
}

// Whether every tile in view shows its picture, and the view holds a full page of tiles.
function pageReady(grid) {
    var top = grid.contentY, bottom = top + grid.height;
    var first = Math.max(0, Math.floor(top / CELL) * 2 - 2);
    var shown = 0;
    for (var i = first; i < Math.min(grid.count, first + 16); i += 1) {
        var item = grid.itemAtIndex(i);
        if (!item || item.y + item.height <= top || item.y >= bottom)
            continue;
        var photo = find(item, "photo");
        if (!photo || photo.status !== 1) // Image.Ready
            return false;
        shown += 1;
    }
    return shown >= Math.min(grid.count, 2 * Math.floor(grid.height / CELL));
}

// One request with the session cookie of the engine; `done(status, text)`.
function request(method, url, body, done) {
    var xhr = new XMLHttpRequest();
    xhr.onreadystatechange = function () {
        if (xhr.readyState === XMLHttpRequest.DONE)
            done(xhr.status, xhr.responseText);
    };
    xhr.open(method, url);
    xhr.setRequestHeader("Accept", "application/json");
    xhr.setRequestHeader("X-Requested-With", "XMLHttpRequest");
    if (body !== null)
        xhr.setRequestHeader("Content-Type", "application/json");
    xhr.send(body === null ? null : JSON.stringify(body));
}

// Drives a grid through the results: waits for the first full page with pictures, then
// asks page after page, moving to the end each time, until RESULTS are held and shown.
function Run(meter, grid, count, next, loading) {
    this.meter = meter;
    this.grid = grid;
    this.count = count;
    this.next = next;
    this.loading = loading;
    this.answeredAt = -1;
    this.firstPageMs = -1;
    this.rssBefore = -1;
    this.done = false;
}

Run.prototype.before = function () {
    gc();
    this.rssBefore = this.meter.rssKb();
};

Run.prototype.answered = function () {
    if (this.answeredAt < 0)
        this.answeredAt = this.meter.now();
};

// Called after every frame.
Run.prototype.frame = function () {
    if (this.done || this.answeredAt < 0 || this.loading() || !pageReady(this.grid))
        return;
    if (this.firstPageMs < 0)
        this.firstPageMs = this.meter.now() - this.answeredAt;
    if (this.count() >= RESULTS && this.grid.atYEnd) {
        this.done = true;
        gc();
        this.meter.report(this.firstPageMs, this.meter.rssKb() - this.rssBefore);
        return;
    }
    this.grid.positionViewAtEnd();
    if (this.count() < RESULTS)
        this.next();
};
