// The channels of the home's filter, one page at a time, mirrored into the home grid's
// list model. A page of 1 to 9 channels is padded with placeholders (ids -n to -9), which
// later pages merge into instead of adding tiles.
define(["underscore", "Home/collections/Home_Checked_Collection", "App/models/Peer_Record_Model",
        "Home/models/Home_Search_Model"],
function (_, Home_Checked_Collection, Peer_Record_Model, Search_Record_Model) {
    var PAGE_FILL = 10;

    function isRecord(value) {
        return _.isObject(value) && !_.isArray(value);
    }

    // A row of the grid: fixed roles of fixed kinds, whatever the server sent.
    function row(record) {
        var messages = Number(record.get("messages"));
        var name = record.get("name");
        return {
            id: Number(record.get("id")),
            name: name === undefined || name === null ? "" : String(name),
            status: String(record.get("status") || ""),
            messages: isFinite(messages) ? messages : 0
        };
    }

    return Home_Checked_Collection.extend({
        TAG: "Home_Search_Collection",
        model: Peer_Record_Model,
        path: "/search/publicities",

        initialize: function (models, options) {
            Home_Checked_Collection.prototype.initialize.apply(this, arguments);
            this.listmodel = (options && options.listmodel) || null;
            this.smodel = new Search_Record_Model({}, { appmodel: this.appmodel });
            this.loading = false;
            this.on("add", function (record) {
                if (this.listmodel)
                    this.listmodel.append(row(record));
            }, this);
            this.on("remove", function (record, collection, options) {
                if (this.listmodel)
                    this.listmodel.remove(options.index);
            }, this);
        },

        // [{total_entries}, [records]]: the page's records, padded; null for any other shape.
        accept: function (answer) {
            if (!_.isArray(answer) || answer.length < 2 || !isRecord(answer[0]) || !_.isArray(answer[1]))
                return null;
            var total = Number(answer[0].total_entries);
            if (!isFinite(total) || total < 0)
                return null;
            this.smodel.set("total_entries", total);
            var records = _.filter(answer[1], function (record) {
                var id = isRecord(record) ? Number(record.id) : NaN;
                return isFinite(id) && id > 0 && Math.floor(id) === id;
            });
            if (records.length !== answer[1].length)
                console.log(this.TAG + ".fetch: " + (answer[1].length - records.length) + " records without a valid id left out");
            var n = records.length;
            if (n >= 1 && n < PAGE_FILL) {
                for (var i = n; i < PAGE_FILL; i += 1)
                    records.push({ id: -i });
            }
            return records;
        },

        // Stores the filter, then asks for the page the search record names.
        fetch: function (options) {
            options = _.extend({ remove: false, appmodel: this.appmodel }, options);
            this.smodel.save();
            options.data = this.smodel.attrs();
            var self = this;
            var success = options.success;
            var error = options.error;
            this.loading = true;
            options.success = function () {
                self.loading = false;
                if (success)
                    success.apply(this, arguments);
            };
            options.error = function () {
                self.loading = false;
                if (error)
                    error.apply(this, arguments);
            };
            return Home_Checked_Collection.prototype.fetch.call(this, options);
        },

        // The next page while fewer than total_entries have been asked for. One page is
        // asked at a time; a page that fails is asked again at the next call.
        nextPage: function () {
            if (this.loading)
                return false;
            var page = this.smodel.get("page");
            var loaded = page * this.smodel.get("per_page");
            if (!(loaded < this.smodel.get("total_entries")))
                return false;
            var self = this;
            console.log(this.TAG + ".nextPage: page " + (page + 1));
            this.smodel.set("page", page + 1);
            this.fetch({
                remove: false,
                appmodel: this.appmodel,
                error: function () { self.smodel.set("page", page); }
            });
            return true;
        },

        // A new search: the mirror and the records go, paging starts again.
        reset: function (models, options) {
            this.dispose();
            this.loading = false;
            if (this.listmodel)
                this.listmodel.clear();
            this.smodel.set("page", 0);
            return Home_Checked_Collection.prototype.reset.call(this, models, options);
        }
    });
});
