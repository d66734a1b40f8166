// The home screen. For now an empty page that follows the module conventions; its grid,
// search and drawer come with the home screen work. The start-up channel (`res_id`)
// opens its Room at once.
define(["underscore", "App/views/App_Module_View"], function (_, App_Module_View) {
    return App_Module_View.extend({
        TAG: "Home_Index_View",
        module: "Home",

        render: function () {
            App_Module_View.prototype.render.apply(this, arguments);
            this.openChannel(this.appmodel.get("res_id"));
            return this;
        },

        openChannel: function (id) {
            if (!(Number(id) > 0))
                return;
            var appmodel = this.appmodel;
            var TAG = this.TAG;
            appmodel.peers.getModel({ id: Number(id) }, function (error, peer) {
                if (error || !peer) {
                    console.log(TAG + ".openChannel: channel " + id + " could not be loaded");
                    return;
                }
                appmodel.getModule({ module: "Room", model: peer }, function (room) { room.show(); });
            });
        }
    });
});
