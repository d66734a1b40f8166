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

        // Makes the media local and calls callback(item). A failure (no attachment, an
        // answer other than 2xx, a file that cannot be stored) keeps nothing and calls
        // failed(item, reason); a later load tries again.
        load: function (callback, failed) {
            var self = this;
            if (this.source) {
                callback(this);
                return;
            }
            if (this.loading)
                return;
            this.loading = true;
            var fail = function (reason) {
                self.loading = false;
                console.log(self.TAG + ".load: item " + self.get("id") + ": " + reason);
                if (failed)
                    failed(self, reason);
            };
            var done = function () {
                self.loading = false;
                callback(self);
            };
            if (!this.attachment.isNew()) {
                this.download(done, fail);
                return;
            }
            this.attachment.fetch({
                success: function () { self.download(done, fail); },
                error: function (model, response) {
                    fail("attachment not found (" + (response && response.status) + ")");
                }
            });
        },

        download: function (done, fail) {
            var self = this;
            var address = this.attachment.path();
            var request = new XMLHttpRequest();
            request.responseType = "arraybuffer";
            request.onreadystatechange = function () {
                if (request.readyState !== XMLHttpRequest.DONE)
                    return;
                if (request.status < 200 || request.status >= 300) {
                    fail(address + " answered " + request.status);
                    return;
                }
                var stored = new File().write(request.response, "");
                if (!stored || !stored.path) {
                    fail("the media of " + address + " could not be stored");
                    return;
                }
                self.set({ origin: address, path: "file:" + stored.path });
                self.source = self.get("path");
                done();
            };
            request.open("GET", address);
            request.send();
        }
    });
});
