// The home screen. For now an empty page that follows the module conventions; its grid,
// search and drawer come with the home screen work.
define(["underscore", "App/views/App_Module_View"], function (_, App_Module_View) {
    return App_Module_View.extend({
        TAG: "Home_Index_View",
        module: "Home"
    });
});
