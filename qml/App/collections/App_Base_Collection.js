// What every list of the program shares: the application model in its options, the
// class-level getRawModel, and lookups by attributes.
define(["underscore", "backbone", "App/collections/Record_Id_Index"], function (_, Backbone, Record_Id_Index) {
    // Records by id and by cid in an index of their own rather than in a plain object: the
    // script engine gives a plain object a shape of its own for every new key, and keeps
    // every shape, so an index keyed by each record's own cid cost tens of kB per record
    // ever listed (a long home grid makes a list of attachments per channel); and not in
    // a Map either, whose lookups go through every key (see Record_Id_Index). Keys are
    // texts, as the plain object made them: 5 and "5" are one id.
    function indexed(index, key) {
        return key === null || key === undefined || typeof key === "object" ? undefined : index.get(String(key));
    }

    var App_Base_Collection = Backbone.Collection.extend({
        TAG: "App_Base_Collection",

        initialize: function (models, options) {
            this.appmodel = options && options.appmodel;
        },

        _reset: function () {
            Backbone.Collection.prototype._reset.apply(this, arguments);
            this._byId = new Record_Id_Index();
        },

        get: function (obj) {
            if (obj === null || obj === undefined)
                return undefined;
            var id = this.modelId(this._isModel(obj) ? obj.attributes : obj);
            return indexed(this._byId, obj) || indexed(this._byId, id) || indexed(this._byId, obj.cid);
        },

        _addReference: function (model) {
            this._byId.set(String(model.cid), model);
            var id = this.modelId(model.attributes);
            if (id !== null && id !== undefined)
                this._byId.set(String(id), model);
            model.on("all", this._onModelEvent, this);
        },

        _removeReference: function (model) {
            this._byId.delete(String(model.cid));
            var id = this.modelId(model.attributes);
            if (id !== null && id !== undefined)
                this._byId.delete(String(id));
            if (this === model.collection)
                delete model.collection;
            model.off("all", this._onModelEvent, this);
        },

        // As the library's own, with the index above: a record whose id changes is found
        // under its new id only.
        _onModelEvent: function (event, model, collection, options) {
            if ((event === "add" || event === "remove") && collection !== this)
                return;
            if (event === "destroy")
                this.remove(model, options);
            if (event === "change") {
                var prevId = this.modelId(model.previousAttributes());
                var id = this.modelId(model.attributes);
                if (prevId !== id) {
                    if (prevId !== null && prevId !== undefined)
                        this._byId.delete(String(prevId));
                    if (id !== null && id !== undefined)
                        this._byId.set(String(id), model);
                }
            }
            this.trigger.apply(this, arguments);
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
