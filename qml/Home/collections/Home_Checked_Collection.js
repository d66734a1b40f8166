// A list filled from an answer that is checked before it touches the list: an answer of
// the wrong shape, a failed request or a throwing handler leaves the list as it was, logs
// one line, and ends in the caller's error callback. Nothing escapes to the QML engine.
//
// Subclasses give `accept(answer)`: the records to set, or null when the answer is unusable.
// `dispose()` drops the answers still on their way (a new search, a destroyed page).
define(["underscore", "App/collections/App_Base_Collection"], function (_, App_Base_Collection) {
    return App_Base_Collection.extend({
        TAG: "Home_Checked_Collection",

        initialize: function (models, options) {
            App_Base_Collection.prototype.initialize.apply(this, arguments);
            this.generation = 0;
        },

        accept: function (answer) {
            return _.isArray(answer) ? answer : null;
        },

        fetch: function (options) {
            options = _.extend({ parse: false }, options);
            var self = this;
            var generation = this.generation;
            var success = options.success;
            var error = options.error;
            var fail = function (reason) {
                console.log(self.TAG + ".fetch: " + reason);
                if (error)
                    error(self, reason, options);
            };
            options.success = function (answer) {
                if (generation !== self.generation)
                    return;
                try {
                    var records = self.accept(answer);
                    if (records === null) {
                        fail("the answer is not usable (" + String(JSON.stringify(answer)).slice(0, 120) + ")");
                        return;
                    }
                    self.set(records, options);
                    if (success)
                        success(self, answer, options);
                    self.trigger("sync", self, answer, options);
                } catch (e) {
                    fail("the answer could not be shown (" + e + ")");
                }
            };
            options.error = function (xhr, textStatus) {
                if (generation !== self.generation)
                    return;
                var status = xhr && xhr.status ? xhr.status + " " : "";
                try {
                    fail("the request failed (" + status + (textStatus || (xhr && xhr.statusText) || "error") + ")");
                } catch (e) {
                    console.log(self.TAG + ".fetch: the failure could not be handled (" + e + ")");
                }
            };
            return this.sync("read", this, options);
        },

        dispose: function () {
            this.generation += 1;
        }
    });
});
