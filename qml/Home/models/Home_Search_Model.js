// The home's filter and paging state. Part of it (the status flags, category and distance)
// is kept across runs in the host setting "search"; the page size always comes from the
// setting max_shelf_items.
define(["underscore", "backbone"], function (_, Backbone) {
    var STORED = ["stream", "online", "private", "censure", "offline", "category", "distance"];
    var FLAGS = ["stream", "online", "private", "censure", "offline"];
    // The order of the peer statuses, in which `status` lists the wanted ones.
    var STATUS_ORDER = ["offline", "online", "censure", "stream", "private"];

    function storedFilter() {
        var text = window.getSetting("search");
        if (!text)
            return {};
        var stored;
        try {
            stored = JSON.parse(text);
        } catch (e) {
            console.log("Search_Record_Model.initialize: the stored filter is not JSON; the defaults apply");
            return {};
        }
        if (!_.isObject(stored) || _.isArray(stored)) {
            console.log("Search_Record_Model.initialize: the stored filter is not an object; the defaults apply");
            return {};
        }
        // Only the stored keys, each of its own kind.
        var filter = {};
        _.each(FLAGS, function (key) {
            if (_.isBoolean(stored[key]))
                filter[key] = stored[key];
        });
        if (_.isNumber(stored.category) && isFinite(stored.category))
            filter.category = stored.category;
        if (_.isNumber(stored.distance) && isFinite(stored.distance))
            filter.distance = stored.distance;
        return filter;
    }

    return Backbone.Model.extend({
        TAG: "Search_Record_Model",
        defaults: function () {
            return {
                page: 0,
                per_page: 12,
                sort_by: "priority",
                order: "desc",
                category: 7,
                tag: "",
                status: [],
                latitude: 4.5719391,
                longitude: -75.16548850,
                distance: 12000,
                total_entries: 0,
                stream: true,
                online: true,
                "private": false,
                censure: false,
                offline: false,
                categories: []
            };
        },

        initialize: function (attributes, options) {
            this.appmodel = options && options.appmodel;
            this.set(storedFilter());
            var perPage = Number(this.appmodel && this.appmodel.get("max_shelf_items"));
            if (perPage > 0)
                this.set("per_page", Math.floor(perPage));
        },

        // All attributes, with `status` made from the flags.
        attrs: function () {
            var self = this;
            this.set("status", _.filter(STATUS_ORDER, function (status) { return self.get(status) === true; }));
            return this.toJSON();
        },

        save: function () {
            var self = this;
            var filter = {};
            _.each(STORED, function (key) { filter[key] = self.get(key); });
            window.setSetting("search", JSON.stringify(filter));
        },

        // The form of the Search settings page.
        fields: function (page) {
            var self = this;
            var t = function (key) { return self.appmodel ? self.appmodel.t(key, page) : key; };
            var field = function (name, type, extra) {
                return _.extend({
                    name: name,
                    type: type,
                    value: self.get(name),
                    "data-label": t("home.search.field.label." + name),
                    "data-module": "Search"
                }, extra);
            };
            return [
                field("category", "select", { options: this.get("categories") }),
                field("stream", "checkbox"),
                field("online", "checkbox"),
                field("private", "checkbox"),
                field("censure", "checkbox"),
                field("offline", "checkbox"),
                field("distance", "slider", { from: 1, to: 12000 })
            ];
        }
    }, {
        STORED: STORED
    });
});
