define(["underscore", "App/collections/App_Base_Collection", "App/models/App_Publicity_Model"],
function (_, App_Base_Collection, App_Publicity_Model) {
    return App_Base_Collection.extend({
        TAG: "App_Publicities_Collection",
        model: App_Publicity_Model,
        path: "/room/channel/publicities",

        // Reads the list and prepares its first item, announced with "on.publicity". An
        // item whose media cannot be made local is announced with "on.publicity.failed".
        fetch: function (options) {
            var self = this;
            options = _.extend({}, options);
            options.success = function () {
                var first = self.first();
                if (first)
                    first.load(function (item) { item.trigger("on.publicity", item); },
                               function (item, reason) { item.trigger("on.publicity.failed", item, reason); });
            };
            return App_Base_Collection.prototype.fetch.call(this, options);
        },

        getNext: function (item) {
            if (this.isEmpty())
                return;
            var self = this;
            var index = this.indexOf(item);
            var next = (index === -1 || index === this.length - 1) ? this.first() : this.at(index + 1);
            next.load(function (loaded) { self.trigger("on.publicity", loaded); },
                      function (failed, reason) { self.trigger("on.publicity.failed", failed, reason); });
        }
    });
});
