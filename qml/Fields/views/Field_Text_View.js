// The view of a text field, and what every field view shares: its page made from the view's
// QML file inside the form's column, and write-back of the user's changes to the field.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.View.extend({
        TAG: "Field_Record_View.text",
        templateName: "App_Fields_Text",
        page: "qrc:/Fields/views/Field_Text_View.qml",

        initialize: function () {
            this.template = Qt.createComponent(this.page);
            this.el = null;
        },

        // The page inside `column`, with its `view` set; a page that fails is logged, not shown.
        createPage: function (column) {
            if (this.template.status !== 1) {
                console.log(this.TAG + "Error: " + this.template.errorString());
                return null;
            }
            var page = this.template.createObject(column, { view: this });
            if (!page) {
                console.log(this.TAG + "Error: " + this.template.errorString());
                return null;
            }
            this.el = page;
            return page;
        },

        render: function (column) {
            console.log(this.TAG + ".render:");
            var page = this.createPage(column);
            if (page)
                page.render();
            console.log(this.TAG + ".render: end");
            return this;
        },

        change: function (value) {
            var attributes = {};
            attributes[this.model.get("name")] = value;
            this.model.save(attributes);
        },

        show: function () {
            if (this.el)
                this.el.visible = true;
        },

        hide: function () {
            if (this.el)
                this.el.visible = false;
        },

        destroy: function () {
            if (this.el)
                this.el.destroy();
            this.el = null;
            this.stopListening();
        }
    });
});
