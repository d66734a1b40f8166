// One promotional item on the list: its form (the file and the comment) inside the list's
// delegate, the upload's outcome under it, and its removal.
define(["underscore", "backbone", "Fields/collections/Field_Record_Collection", "App/views/App_Answer_Text"],
function (_, Backbone, Field_Record_Collection, reason) {
    return Backbone.View.extend({
        TAG: "Publicity_Item_View",

        initialize: function (attributes, appmodel) {
            this.appmodel = appmodel;
            this.el = null;
            this.fields = new Field_Record_Collection([], { appmodel: appmodel });
        },

        // Runs each time the list makes the item's delegate (it may drop and remake it).
        render: function () {
            console.log(this.TAG + ".render:");
            this.unrender();
            if (!this.el) {
                console.log(this.TAG + ".render: end");
                return this;
            }
            var self = this;
            this.fields.column = this.el.fields;
            _.each(this.model.fields(this.el), function (description) {
                var field = self.fields.add(description, { parent: self.model });
                var view = self.fields.getView(field);
                if (view && description.type === "file")
                    self.watchUpload(view);
            });
            console.log(this.TAG + ".render: end");
            return this;
        },

        watchUpload: function (view) {
            var self = this;
            this.listenTo(view, "uploaded", function () { self.setMessage(""); });
            this.listenTo(view, "uploadFailed", function (fileView, answer) {
                var why = reason(answer);
                console.log(self.TAG + ".upload: Error: the file was not stored: " + why);
                self.setMessage(self.appmodel.t("publicities.item.refused", self.el) + (why ? ": " + why : ""));
            });
        },

        setMessage: function (text) {
            if (this.el)
                this.el.message = text;
        },

        // The field pages go before their delegate does.
        unrender: function () {
            this.stopListening();
            this.fields.reset();
        },

        // The item leaves the list at once; the server's answer is only logged.
        destroy: function () {
            console.log(this.TAG + ".destroy:");
            var tag = this.TAG;
            this.unrender();
            this.el = null;
            this.model.destroy({
                success: function () { console.log(tag + ".destroy: end"); },
                error: function (model, answer) {
                    console.log(tag + ".destroy: Error: the server kept the item (" + (answer && answer.status) + ")");
                }
            });
        }
    });
});
