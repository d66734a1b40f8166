// The signed-in user's settings: user name and e-mail shown, category, automatic answer,
// notifications and the channel picture edited and stored on the server. Closing saves; a
// save the server refuses, or that gets no answer, is said on the page that follows.
define(["underscore", "App/views/App_Module_View", "App/views/App_Answer_Text",
        "Settings/models/Settings_Record_Model", "Fields/collections/Field_Record_Collection"],
function (_, App_Module_View, answerText, Settings_Record_Model, Field_Record_Collection) {
    var PICTURE = { name: "image", res_model: "res.partner" };

    return App_Module_View.extend({
        TAG: "Settings_Index_View",
        module: "Settings",
        pushOnRender: false,

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.model = new Settings_Record_Model({}, { appmodel: appmodel });
            this.fields = new Field_Record_Collection([], { appmodel: appmodel });
            this.notice = null;
        },

        render: function () {
            console.log(this.TAG + ".render:");
            if (!this.createPage({ visible: false })) {
                console.log(this.TAG + ".render: end");
                return this;
            }
            var self = this;
            this.page.progressbar.show({ message: this.t("settings.index.loading") });
            this.page.render();
            this.fields.column = this.page.fields;
            this.model.fetch({
                success: function () {
                    _.each(self.model.fields(self.page), function (description) {
                        var field = self.fields.add(description, { parent: self.model });
                        if (description.type === "file")
                            self.watchPicture(self.fields.getView(field));
                    });
                    self.hideProgress();
                },
                error: function (model, answer) {
                    console.log(self.TAG + ".render: Error: the settings did not load (" + (answer && answer.status) + ")");
                    self.hideProgress();
                }
            });
            console.log(this.TAG + ".render: end");
            return this;
        },

        hideProgress: function () {
            if (this.page)
                this.page.progressbar.hide();
        },

        // A stored picture goes to the user's record at once, so the drawer follows it.
        watchPicture: function (view) {
            if (!view)
                return;
            var self = this;
            this.listenTo(view, "uploaded", function () {
                self.setMessage("");
                self.refreshPicture();
            });
            this.listenTo(view, "uploadFailed", function (fileView, answer) {
                var why = answerText.unanswered(answer) ? self.t("settings.index.notsaved.unreachable") : answerText(answer);
                console.log(self.TAG + ".upload: Error: the picture was not stored: " + why);
                self.setMessage(self.t("settings.index.picture.refused") + (why ? ": " + why : ""));
            });
        },

        setMessage: function (text) {
            if (this.page)
                this.page.message = text;
        },

        refreshPicture: function () {
            var supplier = this.appmodel.peers.getSupplier();
            if (!supplier || this.model.isNew())
                return;
            var attachments = supplier.attachments;
            attachments.remove(attachments.where({ name: "image" }));
            attachments.getModel(_.extend({ res_id: this.model.id }, PICTURE), function (error) {
                if (error)
                    console.log("Settings_Index_View.refreshPicture: the picture could not be read");
            });
        },

        save: function () {
            console.log(this.TAG + ".save:");
            this.logAction("save");
            if (this.model.isNew()) {
                console.log(this.TAG + ".save: the settings never loaded; nothing to store");
                return;
            }
            var self = this;
            this.refreshPicture();
            var changes = _.pick(this.model.attributes, "category", "ansafone", "notification");
            this.model.save(changes, {
                patch: true,
                success: function () { console.log(self.TAG + ".save: end"); },
                error: function (model, answer) {
                    if (answerText.unanswered(answer)) {
                        console.log(self.TAG + ".save: Error: the server could not be reached; the settings are not stored");
                        self.report("", true);
                        return;
                    }
                    var why = answerText(answer);
                    console.log(self.TAG + ".save: Error: the server refused the settings: " + why);
                    self.report(why, false);
                }
            });
            var supplier = this.appmodel.peers.getSupplier();
            if (supplier)
                supplier.set(changes);
        },

        // Said over whatever page is on top once the settings are closed: a refusal with the
        // server's reason, or that the server never answered.
        report: function (why, unreachable) {
            if (!this.notice) {
                var component = Qt.createComponent("qrc:/Settings/views/Settings_Notice.qml");
                this.notice = component.status === 1 ? component.createObject(window.stackView.parent) : null;
                if (!this.notice) {
                    console.log(this.TAG + "Error: " + component.errorString());
                    return;
                }
            }
            var message = unreachable ? this.notice.unreachable_text : this.notice.message_text + (why ? " (" + why + ")" : "");
            this.notice.show({ title: this.notice.title_text, message: message });
        },

        close: function () {
            console.log(this.TAG + ".close:");
            this.save();
            this.hide();
            this.appmodel.getModule("Home").show();
            console.log(this.TAG + ".close: end");
        },

        show: function () {
            if (this.page && !this.inStack())
                this.pushPage(this.page);
        },

        hide: function () {
            if (this.inStack())
                window.stackView.pop();
        },

        // The module lives for the whole run, across sign-outs.
        destroy: function () {},

        // Its field views and notice go before the page that holds them.
        quit: function () {
            this.fields.removeAllFields();
            if (this.notice)
                this.notice.destroy();
            this.notice = null;
            delete this.appmodel.modules.settings;
            App_Module_View.prototype.quit.apply(this, arguments);
        }
    });
});
