// One text message in a chat: placed right in green when the user wrote it, left in grey
// otherwise, with its checks following the record's status. The list creates and drops
// its delegate as it scrolls; each new delegate binds itself here again. One of these
// exists per listed message, so it is a plain event listener, not a page view.
define(["underscore", "backbone"], function (_, Backbone) {
    var RECEIVED = 1, VIEWED = 2;

    function Chat_Message_Text_View(attributes, appmodel) {
        this.model = attributes.model;
        this.appmodel = appmodel;
        this.el = null;
        this.listenTo(this.model, "change:status", this.onChangeStatus);
    }

    _.extend(Chat_Message_Text_View.prototype, Backbone.Events, {
        TAG: "Chat_Message_View.text",

        mine: function () {
            var own = this.appmodel.peers.getSupplier();
            return !!own && String(this.model.get("author_id")) === String(own.id);
        },

        // The item binds its colours, place and checks to what is set here.
        render: function () {
            var el = this.el;
            if (!el)
                return this;
            el.date.text = String(this.model.get("date") || "");
            el.mine = this.mine();
            this.onChangeStatus();
            return this;
        },

        onChangeStatus: function () {
            var el = this.el;
            if (!el)
                return;
            var status = Number(this.model.get("status"));
            el.checks = !el.mine ? 0 : status === VIEWED ? VIEWED : status === RECEIVED ? RECEIVED : 0;
        },

        // Called by the delegate that goes away.
        unbind: function (el) {
            if (this.el === el)
                this.el = null;
        },

        destroy: function () {
            this.stopListening();
            this.el = null;
        }
    });
    return Chat_Message_Text_View;
});
