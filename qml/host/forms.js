// File and FormData over the items of the Fields module. Needs only
// `window.application`, the parent of the items. No item outlives its work: a File
// item lives for one read or write, a FormData item for one submit.

function createItem(url) {
    var component = Qt.createComponent(url);
    if (component.status !== 1) {
        console.log("window.createItem: Error: " + component.errorString());
        return null;
    }
    return component.createObject(window.application);
}

function withFileItem(work, failed) {
    var item = createItem("qrc:/file.qml");
    if (!item)
        return failed;
    try {
        return work(item);
    } finally {
        item.destroy();
    }
}

function File() {
}
File.prototype.read = function (url) {
    var info = withFileItem(function (item) { return item.read(url); }, { path: "", exists: false });
    for (var key in info)
        this[key] = info[key];
    return info;
};
File.prototype.write = function (arrayBuffer, url) {
    return withFileItem(function (item) { return item.write(arrayBuffer, url === undefined ? "" : url); },
                        { path: "", exists: false });
};

function FormData() {
    this.parts = [];
    this.submitted = false;
}
FormData.prototype.append = function (key, value) {
    if (value instanceof File)
        this.parts.push([key, value.path, 'form-data; name="' + key + '"; filename="' + value.name + '"']);
    else
        this.parts.push([key, value, 'form-data; name="' + key + '"']);
};
// One form is sent once. `callbacks` may carry success(response) and
// error(status, response), exactly one of which runs, and progress(sent, total) while
// the body goes out.
FormData.prototype.submit = function (url, type, callbacks) {
    callbacks = callbacks || {};
    var fail = function (status, response) {
        if (callbacks.error)
            callbacks.error(status, response);
    };
    if (this.submitted) {
        console.log("FormData.submit: a form is sent once");
        fail(0, "");
        return;
    }
    this.submitted = true;
    var item = createItem("qrc:/formdata.qml");
    if (!item) {
        fail(0, "");
        return;
    }
    item.complete.connect(function (response) {
        item.destroy();
        if (callbacks.success)
            callbacks.success(response);
    });
    item.failed.connect(function (status, response) {
        item.destroy();
        fail(status, response);
    });
    if (callbacks.progress)
        item.progress.connect(callbacks.progress);
    for (var i = 0; i < this.parts.length; ++i)
        item.append(this.parts[i][0], this.parts[i][1], this.parts[i][2]);
    item.submit(url, type);
};
