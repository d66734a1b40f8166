// One promotional item to play. Its media is downloaded to a local file before it is shown.
define(["underscore", "App/models/App_Base_Record", "App/models/Attachment_Record_Model"],
function (_, App_Base_Record, Attachment_Record_Model) {
    return App_Base_Record.extend({
        TAG: "App_Publicity_Model",
        path: "/room/channel/publicities",
        defaults: {
            publicity: null,
            status: "start",
            partner: 0,
            path: "",
            origin: ""
        },

        initialize: function (attributes, options) {
            App_Base_Record.prototype.initialize.apply(this, arguments);
            this.source = (options && options.source) || null;
            this.attachment = new Attachment_Record_Model({
                name: "publicity." + this.get("id"),
                res_model: "res.partner",
                res_id: this.get("partner")
            }, { appmodel: this.appmodel });
        },

        load: function (callback) {
            var self = this;
            if (this.source) {
                callback(this);
                return;
            }
            if (!this.attachment.isNew())
                return;
            this.attachment.fetch({
                success: function () { self.download(callback); },
                error: function () {
                    console.log(self.TAG + ".load: attachment of item " + self.get("id") + " not found");
                }
            });
        },

        download: function (callback) {
            var self = this;
            var address = this.attachment.path();
            var request = new XMLHttpRequest();
            request.responseType = "arraybuffer";
            request.onreadystatechange = function () {
                if (request.readyState !== XMLHttpRequest.DONE)
                    return;
                if (request.status < 200 || request.status >= 300)
                    console.log(self.TAG + ".download: " + address + " answered " + request.status);
                var file = new File();
                var stored = file.write(request.response, "");
                self.set({ origin: address, path: "file:" + stored.path });
                self.source = self.get("path");
                callback(self);
            };
            request.open("GET", address);
            request.send();
        }
    });
});
