// A server file attached to a record (a peer's picture, a promotional item's media).
define(["underscore", "jquery", "App/models/App_Base_Record"], function (_, $, App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "Attachment_Record_Model",
        serverPath: "/attachment",
        defaults: function () {
            return {
                name: "",
                type: "",
                mimetype: "",
                res_model: "",
                res_id: "",
                store_fname: "",
                file_size: 0,
                time: new Date().getTime(),
                default_file: "images/item.png",
                update: false
            };
        },

        path: function () {
            if (this.isNew())
                return this.get("default_file");
            var address = this.url();
            return this.get("update") ? address + "?t=" + this.get("time") : address;
        },

        urlRoot: function () {
            return this.appmodel.url() + this.serverPath;
        },

        // Reads and removals go form-encoded, so a record holding only name, res_model and
        // res_id asks for the attachment that matches them.
        sync: function (method, model, options) {
            options = options || {};
            if (method === "read" || method === "delete") {
                options.data = _.omit(model.toJSON(), "default_file", "datas");
                options.emulateJSON = false;
                options.contentType = "application/x-www-form-urlencoded";
                if (method === "read")
                    options.url = model.isNew() ? model.urlRoot() : model.url();
                return App_Base_Record.prototype.sync.call(this, method, model, options);
            }
            return this.submitForm(method === "create" ? "POST" : "PUT", options);
        },

        // Creates and updates go as one multipart form through the form helper, which hands
        // back only the answer's text: the stored attachment (with its id) is a success,
        // anything else a failure. Either way the caller hears it, and the stored answer is
        // merged into the record, so a later replacement knows which file it replaces.
        // `progress` (record, sent, total) follows the body while the helper reports it.
        submitForm: function (verb, options) {
            var tag = this.TAG + ".save";
            console.log(tag + ":");
            var self = this;
            var succeed = options.success || function () {};
            var fail = options.error || function () {};
            var address = this.isNew() ? this.urlRoot() : this.url();
            var form = new FormData();
            if (!form.item) {
                console.log(tag + ": Error: the form helper is missing");
                fail({ status: 0, responseText: "" });
                return null;
            }
            _.each(this.toJSON(), function (value, key) {
                if (value !== null && value !== undefined)
                    form.append(key, value);
            });
            this.progressReported = form.onProgress(function (sent, total) {
                self.trigger("progress", self, Number(sent), Number(total));
            });
            form.onComplete(function (response) {
                form.destroy();
                var answer = parseAnswer(response);
                if (answer && answer.id > 0) {
                    console.log(tag + ": end");
                    succeed(answer);
                } else {
                    console.log(tag + ": Error: the server did not store the file: " + String(response).slice(0, 200));
                    fail({ status: 0, responseText: String(response), answer: answer });
                }
            });
            form.submit(address, verb);
            return form;
        }
    });

    function parseAnswer(text) {
        try {
            var answer = JSON.parse(text);
            return answer !== null && typeof answer === "object" && !Array.isArray(answer) ? answer : null;
        } catch (e) {
            return null;
        }
    }
});
