define(["underscore", "App/collections/App_Base_Collection", "App/models/App_Camera_Model"],
function (_, App_Base_Collection, App_Camera_Model) {
    return App_Base_Collection.extend({
        TAG: "Cameras_Models_Collection",
        model: App_Camera_Model,

        // The camera after `camera`; the first when `camera` is not listed; null after the last.
        getNext: function (camera) {
            var index = this.indexOf(camera);
            if (index === -1)
                return this.first() || null;
            return this.at(index + 1) || null;
        }
    });
});
