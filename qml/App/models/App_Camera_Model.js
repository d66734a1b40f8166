// One camera of this machine, as the host bridge lists it.
define(["backbone"], function (Backbone) {
    return Backbone.Model.extend({
        TAG: "App_Camera_Model",
        defaults: { id: "", label: "", deviceId: "" }
    });
});
