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
                options.data = _.omit(model.toJSON(), "default_file");
                options.emulateJSON = false;
                options.contentType = "application/x-www-form-urlencoded";
                if (method === "read")
                    options.url = model.isNew() ? model.urlRoot() : model.url();
                return App_Base_Record.prototype.sync.call(this, method, model, options);
            }
            return this.submitForm(method === "create" ? "POST" : "PUT");
        },

        submitForm: function (verb) {
            var form = new FormData();
            _.each(this.toJSON(), function (value, key) {
                form.append(key, value);
            });
            form.submit(this.isNew() ? this.urlRoot() : this.url(), verb);
        }
    });
});
