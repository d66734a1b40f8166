// The file of a file field on the application server. Unlike a peer's attachments it takes
// the server's base address from its own `url` attribute, and its file path always carries
// the time as a cache breaker.
define(["underscore", "App/models/Attachment_Record_Model"], function (_, Attachment_Record_Model) {
    return Attachment_Record_Model.extend({
        TAG: "Field_Attachment_Model",
        defaults: function () {
            return {
                res_model: "",
                res_id: "",
                name: null,
                time: new Date().getTime(),
                mimetype: "",
                default_file: "images/item.png",
                url: ""
            };
        },

        urlRoot: function () {
            return this.get("url") + this.serverPath;
        },

        url: function () {
            return this.isNew() ? this.urlRoot() : this.urlRoot() + "/" + encodeURIComponent(this.id);
        },

        path: function () {
            return this.isNew() ? this.get("default_file") : this.url() + "?t=" + this.get("time");
        }
    });
});
