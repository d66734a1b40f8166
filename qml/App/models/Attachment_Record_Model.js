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

        // Creates and updates go as one multipart form through the form helper. Only the
        // stored attachment (an answer with its id) is a success, whatever the helper calls
        // it; either way the caller hears it. The stored answer is merged into the record,
        // so a later replacement knows which file it replaces. `progress` (record, sent,
        // total) follows the body while the helper reports it.
        submitForm: function (verb, options) {
            var tag = this.TAG + ".save";
            console.log(tag + ":");
            var self = this;
            var succeed = options.success || function () {};
            var fail = function (status, response) {
                console.log(tag + ": Error: the server did not store the file (" + status + "): " + String(response || "").slice(0, 200));
                (options.error || function () {})({ status: status, responseText: String(response || "") });
            };
            var form = new FormData();
            _.each(this.toJSON(), function (value, key) {
                if (value !== null && value !== undefined)
                    form.append(key, value);
            });
            form.submit(this.isNew() ? this.urlRoot() : this.url(), verb, {
                success: function (response) {
                    var answer = parseAnswer(response);
                    if (!answer || !(answer.id > 0))
                        return fail(0, response);
                    console.log(tag + ": end");
                    succeed(answer);
                },
                error: fail,
                progress: function (sent, total) {
                    self.trigger("progress", self, Number(sent), Number(total));
                }
            });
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
