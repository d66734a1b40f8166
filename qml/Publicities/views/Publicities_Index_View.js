// The management of the channel's own promotional items. For now its page only; it is
// pushed when shown and left with a pop.
define(["underscore", "App/views/App_Module_View"], function (_, App_Module_View) {
    return App_Module_View.extend({
        TAG: "Publicities_Index_View",
        module: "Publicities",
        pushOnRender: false,

        show: function () {
            if (this.page)
                window.stackView.push(this.page);
        },

        hide: function () {
            window.stackView.pop();
        }
    });
});
