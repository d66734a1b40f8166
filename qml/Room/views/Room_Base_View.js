// What the Room's inner views share: a page component named after the view, created in
// a slot of the view above it, with `view` set and its own render() called; a page
// that fails to load is logged and nothing is shown.
define(["underscore", "backbone"], function (_, Backbone) {
    return Backbone.View.extend({
        TAG: "Room_Base_View",

        initialize: function (attributes, appmodel) {
            this.appmodel = appmodel;
            this.el = null;
            this.template = Qt.createComponent(this.pageUrl());
        },

        pageUrl: function () {
            return "qrc:/Room/views/" + this.TAG + ".qml";
        },

        // The page in `slot`, or null when the component is not usable.
        createItem: function (slot, properties) {
            if (this.template.status !== 1) {
                console.log(this.TAG + "Error: " + this.template.errorString());
                return null;
            }
            var item = this.template.createObject(slot, _.extend({ view: this }, properties));
            if (!item) {
                console.log(this.TAG + "Error: " + this.template.errorString());
                return null;
            }
            this.el = item;
            if (typeof item.render === "function")
                item.render();
            return item;
        },

        show: function () {
            if (this.el)
                this.el.visible = true;
        },

        hide: function () {
            if (this.el)
                this.el.visible = false;
        },

        // Unsubscribes and lets the page go.
        removeView: function () {
            this.stopListening();
            if (this.el) {
                this.el.view = null;
                this.el.destroy();
            }
            this.el = null;
        },

        logAction: function (action) {
            logEvent(this.TAG + "_" + action);
        },

        room: function () {
            return this.appmodel.modules.room || null;
        }
    });
});
