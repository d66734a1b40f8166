// What every module view shares: its page made from the QML file of its own name, the
// page stack, and its registry entry.
define(["underscore", "backbone"], function (_, Backbone) {
    var IMMEDIATE = 0; // StackView.Immediate
    return Backbone.View.extend({
        TAG: "App_Module_View",
        module: "",
        pushOnRender: true,

        initialize: function (attributes, appmodel) {
            this.options = attributes || {};
            this.appmodel = appmodel;
            this.page = null;
        },

        pageUrl: function () {
            return "qrc:/" + this.module + "/views/" + this.TAG + ".qml";
        },

        // Creates the page with its `view` set; a page that fails is logged, not shown.
        createPage: function (properties) {
            var component = Qt.createComponent(this.pageUrl());
            if (component.status !== 1) {
                console.log(this.TAG + "Error: " + component.errorString());
                return null;
            }
            var page = component.createObject(window.stackView, _.extend({ view: this }, properties));
            if (!page) {
                console.log(this.TAG + "Error: " + component.errorString());
                return null;
            }
            this.el = this.page = page;
            return page;
        },

        render: function () {
            console.log(this.TAG + ".render:");
            if (this.createPage() && this.pushOnRender)
                window.stackView.push(this.page);
            console.log(this.TAG + ".render: end");
            return this;
        },

        show: function () {
            if (!this.page)
                return;
            if (this.inStack())
                window.stackView.pop(this.page);
            else
                window.stackView.push(this.page);
        },

        hide: function () {},

        t: function (key) {
            return this.appmodel.t(key, this.page);
        },

        logAction: function (action) {
            logEvent(this.TAG + "_" + action);
        },

        inStack: function () {
            var page = this.page;
            return !!page && !!window.stackView.find(function (item) { return item === page; });
        },

        destroy: function () {
            delete this.appmodel.modules[this.module.toLowerCase()];
            if (this.page) {
                // Take the page and what lies above it off the stack before it goes.
                if (this.inStack()) {
                    window.stackView.pop(this.page, IMMEDIATE);
                    // The stack keeps its last page on pop(); a bottom page needs clear().
                    if (window.stackView.depth > 1)
                        window.stackView.pop(IMMEDIATE);
                    else
                        window.stackView.clear(IMMEDIATE);
                }
                this.page.destroy();
            }
            this.page = this.el = null;
            this.stopListening();
        }
    });
});
