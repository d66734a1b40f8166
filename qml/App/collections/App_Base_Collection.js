// What every list of the program shares: the application model in its options, the
// class-level getRawModel, and lookups by attributes.
define(["underscore", "backbone"], function (_, Backbone) {
    var App_Base_Collection = Backbone.Collection.extend({
        TAG: "App_Base_Collection",

        initialize: function (models, options) {
            this.appmodel = options && options.appmodel;
        },

        url: function () {
            return this.appmodel.url() + this.path;
        },

        // The first record whose attributes equal all given ones, or null.
        findByAttributes: function (attributes) {
            return this.findWhere(attributes || {}) || null;
        },

        // Lists that never load: the first match, else callback(true, null).
        getModel: function (attributes, callback) {
            var found = this.findByAttributes(attributes);
            if (callback)
                found ? callback(null, found) : callback(true, null);
            return found;
        },

        // Lists that load: the first match, else the record read from the server and added,
        // as callback(null, record); a failed read answers callback(true, null).
        findOrFetch: function (attributes, callback) {
            callback = callback || function () {};
            var found = this.findByAttributes(attributes);
            if (found) {
                callback(null, found);
                return found;
            }
            var self = this;
            var Model = this.model;
            var record = new Model(attributes, { appmodel: this.appmodel });
            record.fetch({
                success: function () { callback(null, self.add(record)); },
                error: function () { callback(true, null); }
            });
            return null;
        },

        // Makes one flag exclusive across the list: the others lose it silently and hear
        // `off`, then the changed record raises `on`.
        exclusiveFlag: function (attribute, onEvent, offEvent, everyOther) {
            this.on("change:" + attribute, function (changed) {
                this.each(function (other) {
                    if (other === changed || (!everyOther && !other.get(attribute)))
                        return;
                    other.set(attribute, false, { silent: true });
                    other.trigger(offEvent, other);
                });
                changed.trigger(onEvent, changed);
            }, this);
        }
    }, {
        getRawModel: function (attributes, options) {
            var Model = this.prototype.model;
            return new Model(attributes, options);
        }
    });
    return App_Base_Collection;
});
