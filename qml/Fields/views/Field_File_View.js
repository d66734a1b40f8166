// The view of a file field: shows the field's file from the server and uploads the file the
// user picks. A replacement is uploaded first; the old file is removed only once the new one
// is stored, so a failed upload keeps the user's file. A server that does not answer the
// lookup, or the file's own download, within the request time limit is said on the field.
define(["underscore", "jquery", "Fields/views/Field_Text_View", "Fields/models/Field_Attachment_Model",
        "App/views/App_Answer_Text"],
function (_, $, Field_Text_View, Field_Attachment_Model, answerText) {
    // An address the page's players understand, from a local path or a server address.
    function sourceUrl(path) {
        if (/^[a-z][a-z0-9+.-]*:\/\//i.test(path))
            return path;
        var parts = String(path).split("/").map(function (part) {
            return /^[A-Za-z]:$/.test(part) ? part : encodeURIComponent(part);
        });
        return "file://" + (path.charAt(0) === "/" ? "" : "/") + parts.join("/");
    }

    return Field_Text_View.extend({
        TAG: "Field_Record_View.file",
        templateName: "App_Fields_File",
        page: "qrc:/Fields/views/Field_File_View.qml",

        initialize: function () {
            Field_Text_View.prototype.initialize.apply(this, arguments);
            this.attachment = null;
            this.shown = null;       // the file the preview shows
            this.uploading = null;   // the attachment being uploaded
            this.picked = false;     // whether the user has chosen a file in this view
        },

        newAttachment: function () {
            var description = this.model.get("attachment");
            return new Field_Attachment_Model(_.isObject(description) ? _.clone(description) : {});
        },

        render: function (column) {
            console.log(this.TAG + ".render:");
            var page = this.createPage(column);
            if (!page) {
                console.log(this.TAG + ".render: end");
                return this;
            }
            page.render();
            page.label = this.model.label();
            var filter = this.model.get("data-filter");
            if (typeof filter === "string" && filter)
                page.nameFilters = [filter];
            page.loadTimeout = Number($.ajaxSettings.timeout) || 0;
            this.attachment = this.newAttachment();
            this.fetchAttachment(this.attachment);
            console.log(this.TAG + ".render: end");
            return this;
        },

        fetchAttachment: function (attachment) {
            var tag = this.TAG + ".fetch";
            if (!attachment.get("url")) {
                console.log(tag + ": Error: File the field has no server address");
                return;
            }
            var self = this;
            attachment.fetch({
                success: function () {
                    // A file the user picked meanwhile stays in the preview.
                    if (attachment !== self.attachment || self.picked)
                        return;
                    self.setPage({ unreachable: false });
                    if (!(attachment.id > 0))
                        return;
                    var file = new File();
                    file.read(attachment.path());
                    file.type = attachment.get("mimetype");
                    self.update(file);
                },
                error: function (model, answer) {
                    answer = answer || {};
                    console.log(tag + ": Error: File " + JSON.stringify({ status: answer.status, response: String(answer.responseText || "").slice(0, 200) }));
                    if (attachment === self.attachment && !self.picked && answerText.unanswered(answer))
                        self.setPage({ unreachable: true });
                }
            });
        },

        // A picked file: uploaded, then reported to the record, then the old file removed.
        change: function (path) {
            var tag = this.TAG + ".change";
            console.log(tag + ":");
            if (this.uploading) {
                console.log(tag + ": Error: an upload is still running");
                return;
            }
            var file = new File();
            if (!file.read(path).exists) {
                // Gone since it was picked: said on the page, and the shown file stays.
                console.log(tag + ": Error: the chosen file cannot be read");
                this.setPage({ failed: true });
                this.trigger("uploadFailed", this, { status: 0, responseText: JSON.stringify({ error: "the chosen file cannot be read" }) });
                return;
            }
            var record = this.newAttachment();
            if (!record.get("url")) {
                console.log(tag + ": Error: the field has no server address");
                return;
            }
            var previous = this.shown;
            this.picked = true;
            this.setPage({ unreachable: false });
            this.update(file);
            if (record.get("name") !== null && record.get("name") !== undefined)
                file.name = String(record.get("name"));
            record.set("datas", file);
            this.startUpload(record, file, previous);
            console.log(tag + ": end");
        },

        startUpload: function (record, file, previous) {
            var self = this;
            var tag = this.TAG + ".startUpload";
            console.log(tag + ":");
            this.uploading = record;
            this.setPage({ uploading: true, failed: false, progress: 0, progressKnown: false });
            this.listenTo(record, "progress", function (model, sent, total) {
                if (total > 0)
                    self.setPage({ progress: Math.min(1, sent / total), progressKnown: true });
                self.trigger("progress", self, sent, total);
            });
            record.save(null, {
                success: function () {
                    self.stopListening(record, "progress");
                    self.uploading = null;
                    self.setPage({ uploading: false, progress: 1, progressKnown: true });
                    var old = self.attachment;
                    self.attachment = record;
                    Field_Text_View.prototype.change.call(self, file.path);
                    self.removeReplaced(old, record);
                    self.trigger("uploaded", self, record);
                    console.log(tag + ": end");
                },
                error: function (model, answer) {
                    console.log(tag + ": Error: the file was not stored (" + (answer && answer.status) + ")");
                    self.stopListening(record, "progress");
                    self.uploading = null;
                    self.setPage({ uploading: false, failed: true });
                    if (previous)
                        self.update(previous);
                    else
                        self.setPage({ previewKind: "", previewSource: "", fileName: "" });
                    self.trigger("uploadFailed", self, answer);
                }
            });
        },

        // The server may already have dropped the old file for the new one of the same name.
        removeReplaced: function (old, current) {
            if (!old || !(old.id > 0) || old.id === current.id)
                return;
            var tag = this.TAG + ".removeReplaced";
            old.destroy({
                success: function () { console.log(tag + ": end"); },
                error: function (model, answer) {
                    if (answer && answer.status === 404)
                        console.log(tag + ": the old file was already replaced");
                    else
                        console.log(tag + ": Error: the old file stays on the server (" + (answer && answer.status) + ")");
                }
            });
        },

        update: function (file) {
            var type = String(file.type || "");
            var kind = type.indexOf("image") >= 0 ? "image" : type.indexOf("video") >= 0 ? "video" : "name";
            this.shown = { path: file.path, name: file.name, type: type };
            this.setPage({ previewKind: kind, previewSource: kind === "name" ? "" : sourceUrl(String(file.path)), fileName: String(file.name || "") });
        },

        // The page may be gone (the form closed) when an answer comes in.
        setPage: function (properties) {
            if (!this.el)
                return;
            for (var key in properties)
                this.el[key] = properties[key];
        }
    });
});
