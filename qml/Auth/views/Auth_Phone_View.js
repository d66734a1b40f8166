// The phone sign-in form in two steps: the country and the number, for which the identity
// component sends a code; then the code, with which it signs the user in.
define(["underscore", "backbone", "Auth/models/Auth_Phone_Model", "Fields/collections/Field_Record_Collection"],
function (_, Backbone, Auth_Phone_Model, Field_Record_Collection) {
    return Backbone.View.extend({
        TAG: "Auth_Phone_View",

        // `auth` is the sign-in page's view, whose identity component does the work.
        initialize: function (attributes, appmodel) {
            this.appmodel = appmodel;
            this.auth = (attributes && attributes.auth) || null;
            this.model = new Auth_Phone_Model({}, { appmodel: appmodel });
            this.fieldmodels = new Field_Record_Collection([], { appmodel: appmodel });
            this.fieldViews = [];
            this.step = "step1";
            this.el = null;
            this.listenTo(this.fieldmodels, "add", this.onAdd);
        },

        render: function (container) {
            console.log(this.TAG + ".render:");
            var component = Qt.createComponent("qrc:/Auth/views/Auth_Phone_View.qml");
            this.el = component.status === 1 ? component.createObject(container, { view: this }) : null;
            if (!this.el) {
                console.log(this.TAG + "Error: " + component.errorString());
                return this;
            }
            this.fieldmodels.column = this.el.fields;
            this.setStep("step1");
            var self = this;
            _.each(this.model.fields(this.el), function (description) {
                self.fieldmodels.add(description, { parent: self.model });
            });
            this.showFields(true);
            console.log(this.TAG + ".render: end");
            return this;
        },

        // The collection has rendered the field; a type without a view has none.
        onAdd: function (field) {
            var view = this.fieldmodels.getView(field);
            if (view)
                this.fieldViews.push(view);
        },

        setStep: function (step) {
            this.step = step;
            if (this.el)
                this.el.buttonText = this.appmodel.t("auth.phone.button." + step, this.el);
        },

        // Step 1 shows country and number, step 2 the code.
        showFields: function (first) {
            _.each(this.fieldViews, function (view, index) {
                (index < 2) === first ? view.show() : view.hide();
            });
        },

        identity: function () {
            return this.auth && this.auth.page ? this.auth.page.auth : null;
        },

        submit: function () {
            console.log(this.TAG + ".submit:");
            var identity = this.identity();
            if (this.step === "step1") {
                logEvent(this.TAG + "_submit_step1");
                this.showFields(false);
                this.setStep("step2");
                if (identity)
                    identity.verifyPhoneNumber(this.model.number());
            } else {
                logEvent(this.TAG + "_submit_step2");
                this.showFields(true);
                this.setStep("step1");
                if (identity)
                    identity.signIn(this.model.toJSON());
                this.hide();
            }
            console.log(this.TAG + ".submit: end");
        },

        show: function () {
            this.showFields(true);
            this.setStep("step1");
            if (this.el)
                this.el.visible = true;
        },

        hide: function () {
            if (this.el)
                this.el.visible = false;
        },

        destroy: function () {
            this.stopListening();
            this.fieldmodels.reset();
            this.fieldViews = [];
            if (this.el)
                this.el.destroy();
            this.el = null;
        }
    });
});
