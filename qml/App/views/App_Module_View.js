// What every module view shares: its page made from the QML file of its own name, the
// page stack, and its registry entry.
//
// Closing a module does not pop the stack: whoever closes it shows the next screen, with
// the stack's own animated pop (Home's show() pops down to the home page). An immediate
// pop after an animated push leaves the page it reveals where the push moved it, one
// window width to the left, so the window shows nothing but black. A closed module's page
// stays on the stack until that pop takes it off, and goes then; a page pushed while a
// closed one is on top takes its place instead (a swipe from one Room to the next).
define(["underscore", "backbone"], function (_, Backbone) {
    // Pages of closed modules still on the stack.
    var closed = [];

    function onStack(page) {
        return !!page && !!window.stackView.find(function (item) { return item === page; });
    }

    // Destroys the page once it is off the stack and its exit transition has ended: the
    // stack announces the new depth before it starts the transition, so the check waits a
    // turn and then for the stack to come to rest.
    function destroyWhenOff(page) {
        var stack = window.stackView;
        closed.push(page);
        var check = function () {
            if (!_.contains(closed, page)) {
                // Gone already (at quit).
                stack.busyChanged.disconnect(later);
                stack.depthChanged.disconnect(later);
                return;
            }
            if (stack.busy || onStack(page))
                return;
            stack.busyChanged.disconnect(later);
            stack.depthChanged.disconnect(later);
            closed = _.without(closed, page);
            page.destroy();
        };
        var later = function () { Qt.callLater(check); };
        stack.busyChanged.connect(later);
        stack.depthChanged.connect(later);
    }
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
                this.pushPage(this.page);
            console.log(this.TAG + ".render: end");
            return this;
        },

        show: function () {
            if (!this.page)
                return;
            if (this.inStack())
                window.stackView.pop(this.page);
            else
                this.pushPage(this.page);
        },

        // Pushes the page, or puts it in the place of a closed module's page on top.
        // Returns the page as the stack gives it back.
        pushPage: function (page) {
            var top = window.stackView.currentItem;
            if (top && _.contains(closed, top))
                return window.stackView.replace(top, page);
            return window.stackView.push(page);
        },

        hide: function () {},

        t: function (key) {
            return this.appmodel.t(key, this.page);
        },

        logAction: function (action) {
            logEvent(this.TAG + "_" + action);
        },

        inStack: function () {
            return onStack(this.page);
        },

        // At quit every page goes while the window still stands, also the page of a module
        // that outlives sign-outs and whose destroy() keeps it (Settings); the engine would
        // otherwise take it down under the bindings that still use it.
        quit: function () {
            this.destroy();
            if (this.page)
                this.page.destroy();
            this.page = this.el = null;
        },

        // The page stays on screen until the caller shows the next one (see above).
        destroy: function () {
            delete this.appmodel.modules[this.module.toLowerCase()];
            if (this.page) {
                if (this.inStack())
                    destroyWhenOff(this.page);
                else
                    this.page.destroy();
            }
            this.page = this.el = null;
            this.stopListening();
        }
    }, {
        // At quit, with the stack cleared: the pages of closed modules that waited for a
        // pop go now, while the window still stands.
        destroyClosedPages: function () {
            var pages = closed;
            closed = [];
            _.each(pages, function (page) {
                if (!onStack(page))
                    page.destroy();
            });
        }
    });
});
