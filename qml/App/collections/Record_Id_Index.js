// A list's records by id and by cid, with the get/set/delete of a Map. This engine's Map
// looks a key up by going through every key it holds, so a long list indexed in one paid
// for its length on every lookup: 10 000 messages took 30 s to list. A small list (most
// are: a channel's attachments hold one or two records, and the home grid makes one per
// channel) stays in a Map, which costs little; past SMALL keys the whole-number keys
// (record ids, and cids by their number) move into plain objects under array indexes,
// which the engine keeps as an array or a sorted tree of slots and never as a shape per
// key; any other key stays in the Map. Keys are texts, as the lists make them: 5 and "5"
// are one id.
define([], function () {
    var CID = /^c(\d{1,15})$/;
    var NUMBER = /^(?:0|[1-9]\d{0,14})$/;
    var SMALL = 32;

    function Record_Id_Index() {
        this.others = new Map();
        this.ids = null;
        this.cids = null;
    }

    // The store and the slot of `key` in it, once the index has grown past a small one.
    Record_Id_Index.prototype.slot = function (key) {
        if (!this.ids)
            return null;
        if (NUMBER.test(key))
            return { store: this.ids, at: +key };
        var cid = CID.exec(key);
        if (cid)
            return { store: this.cids, at: +cid[1] };
        return null;
    };

    Record_Id_Index.prototype.get = function (key) {
        var slot = this.slot(key);
        if (slot)
            return slot.store[slot.at];
        return this.others.get(key);
    };

    // Moves the whole-number keys out of the Map into slots.
    Record_Id_Index.prototype.grow = function () {
        var keys = [];
        this.others.forEach(function (value, key) { keys.push(key); });
        this.ids = {};
        this.cids = {};
        for (var i = 0; i < keys.length; ++i) {
            var slot = this.slot(keys[i]);
            if (slot) {
                slot.store[slot.at] = this.others.get(keys[i]);
                this.others["delete"](keys[i]);
            }
        }
    };

    Record_Id_Index.prototype.set = function (key, value) {
        if (!this.ids && this.others.size >= SMALL)
            this.grow();
        var slot = this.slot(key);
        if (slot)
            slot.store[slot.at] = value;
        else
            this.others.set(key, value);
        return this;
    };

    Record_Id_Index.prototype["delete"] = function (key) {
        var slot = this.slot(key);
        if (slot) {
            var had = slot.at in slot.store;
            delete slot.store[slot.at];
            return had;
        }
        return this.others["delete"](key);
    };

    return Record_Id_Index;
});
