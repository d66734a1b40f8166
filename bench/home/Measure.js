.pragma library
// The measuring shared by both sides, so that they are judged alike.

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
// asks page after page, moving to the end each time, and reads the resident memory each
// time one of `counts` (rising result counts) is held and shown.
function Run(meter, grid, count, next, loading) {
    this.meter = meter;
    this.grid = grid;
    this.count = count;
    this.next = next;
    this.loading = loading;
    this.counts = String(meter.counts).split(",").map(Number);
    this.requestedAt = -1;
    this.firstPageMs = -1;
    this.rssBefore = -1;
    this.rss = [];
    this.done = false;
}

Run.prototype.before = function () {
    gc();
    this.rssBefore = this.meter.rssKb();
};

// The first results request goes out: the first page is timed from here, so that the
// server's search time counts as the user waits for it.
Run.prototype.requested = function () {
    if (this.requestedAt < 0)
        this.requestedAt = this.meter.now();
};

// Called after every frame.
Run.prototype.frame = function () {
    if (this.done || this.requestedAt < 0 || this.loading() || !pageReady(this.grid))
        return;
    if (this.firstPageMs < 0)
        this.firstPageMs = this.meter.now() - this.requestedAt;
    var target = this.counts[this.rss.length];
    if (this.count() >= target && this.grid.atYEnd) {
        gc();
        this.rss.push(this.meter.rssKb() - this.rssBefore);
        if (this.rss.length === this.counts.length) {
            this.done = true;
            this.meter.report(this.firstPageMs, this.rss.join(","));
            return;
        }
        target = this.counts[this.rss.length];
    }
    this.grid.positionViewAtEnd();
    if (this.count() < target)
        this.next();
};
