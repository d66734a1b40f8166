// What the home's sub-views and tiles share: options, the application model, events, and
// a page made from a QML component inside a given parent. They are plain objects (no
// DOM element), since a grid of a thousand tiles makes one each.
define(["underscore", "backbone"], function (_, Backbone) {
    function Home_Base_View(attributes, appmodel) {
        this.options = attributes || {};
        this.model = this.options.model || null;
        this.appmodel = appmodel;
        this.el = null;
        this.initialize.apply(this, arguments);
    }

    _.extend(Home_Base_View.prototype, Backbone.Events, {
        TAG: "Home_Base_View",

        initialize: function () {},

        // A component of this view's module folder, made once per class.
        component: function (url) {
            var proto = Object.getPrototypeOf(this);
            if (!Object.prototype.hasOwnProperty.call(proto, "_components"))
                proto._components = {};
            if (!proto._components[url])
                proto._components[url] = Qt.createComponent(url);
            return proto._components[url];
        },

        // Creates the page inside `parent` with its `view` set; a page that fails is logged
        // and nothing is shown.
        createIn: function (url, parent, properties) {
            var component = this.component(url);
            if (component.status !== 1) {
                console.log(this.TAG + "Error: " + component.errorString());
                return null;
            }
            var page = component.createObject(parent, _.extend({ view: this }, properties));
            if (!page) {
                console.log(this.TAG + "Error: " + component.errorString());
                return null;
            }
            this.el = page;
            this.ownsPage = true;
            return page;
        },

        t: function (key) {
            return this.appmodel.t(key, this.el);
        },

        logAction: function (action) {
            logEvent(this.TAG + "_" + action);
        },

        show: function () {
            if (this.el)
                this.el.visible = true;
        },

        hide: function () {
            if (this.el)
                this.el.visible = false;
        },

        // Stops every subscription and destroys the page. Pages made by script go before
        // the page they sit in, so that none of their bindings outlives its parent.
        destroy: function () {
            this.stopListening();
            if (this.el && this.ownsPage)
                this.el.destroy();
            this.el = null;
        }
    });

    Home_Base_View.extend = Backbone.View.extend;
    return Home_Base_View;
});
