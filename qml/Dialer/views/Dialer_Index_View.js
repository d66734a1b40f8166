// The dialer has no page: it watches the peer list and starts the stream exchange.
define(["underscore", "App/views/App_Module_View"], function (_, App_Module_View) {
    return App_Module_View.extend({
        TAG: "Dialer_Index_View",
        module: "Dialer",

        render: function () {
            return this;
        }
    });
});
