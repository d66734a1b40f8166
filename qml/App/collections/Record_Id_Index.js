// A list's records by id and by cid, with the get/set/delete of a Map, for lists that
// grow to many thousands of records (a busy chat). This engine's Map looks a key up by
// going through every key it holds, so a list indexed in one paid for its length on
// every lookup: 10 000 messages took 30 s to list. Whole-number keys (record ids, and
// cids by their number) go into plain objects under array indexes, which the engine
// keeps as an array or a sorted tree of slots and never as a shape per key; any other
// key stays in a Map. Keys are texts, as the lists make them: 5 and "5" are one id.
define([], function () {
    var CID = /^c(\d{1,15})$/;
    var NUMBER = /^(?:0|[1-9]\d{0,14})$/;

    function Record_Id_Index() {
        this.ids = {};
        this.cids = {};
        this.others = null;
    }

    // The store and the slot of `key` in it.
    Record_Id_Index.prototype.slot = function (key) {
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
        return this.others ? this.others.get(key) : undefined;
    };

    Record_Id_Index.prototype.set = function (key, value) {
        var slot = this.slot(key);
        if (slot) {
            slot.store[slot.at] = value;
        } else {
            if (!this.others)
                this.others = new Map();
            this.others.set(key, value);
        }
        return this;
    };

    Record_Id_Index.prototype["delete"] = function (key) {
        var slot = this.slot(key);
        if (slot) {
            var had = slot.at in slot.store;
            delete slot.store[slot.at];
            return had;
        }
        return this.others ? this.others["delete"](key) : false;
    };

    return Record_Id_Index;
});
