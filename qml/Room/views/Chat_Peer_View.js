// One PEOPLE row: the peer's picture, name and welcome text, and the count of what the
// peer wrote privately that is not viewed yet. Choosing it opens the private chat.
define(["underscore", "backbone"], function (_, Backbone) {
    var PRIVATE = 2, RECEIVED = 1;

    function Chat_Peer_View(attributes, appmodel) {
        this.model = attributes.model;
        this.appmodel = appmodel;
        this.el = null;
        this.pictureSource = null;
        this.listenTo(this.model, "select unselect", this.onChangeSelect);
        this.listenTo(this.model.messages, "add change:status", this.onAddMessage);
    }

    _.extend(Chat_Peer_View.prototype, Backbone.Events, {
        TAG: "Chat_Peer_View",

        render: function () {
            this.onChangeSelect();
            this.onAddMessage();
            this.loadPicture();
            return this;
        },

        onChangeSelect: function () {
            if (this.el)
                this.el.border.color = this.model.get("select") ? "#2a3942" : "#1f1f1f33";
        },

        unread: function () {
            var peer = this.model;
            return peer.messages.filter(function (m) {
                return m.get("is_internal") === true && String(m.get("author_id")) === String(peer.id)
                    && Number(m.get("status")) === RECEIVED;
            }).length;
        },

        // A public message (in the user's own record) changes no private count.
        onAddMessage: function (message) {
            var el = this.el;
            if (!el || (message && message.get && message.get("is_internal") === false))
                return;
            var unread = this.unread();
            if (unread === 0) {
                el.pending.visible = false;
                el.pending.count.text = "0";
                el.date.visible = false;
                el.info.text = String(this.model.get("message") || "");
                return;
            }
            el.pending.count.text = unread > 9 ? "+9" : String(unread);
            el.pending.visible = true;
            var last = this.model.messages.last();
            if (last && last.get("message_type") === "text") {
                el.date.text = String(last.get("date") || "");
                el.date.visible = true;
                el.info.text = String(last.get("body") || "");
            }
        },

        loadPicture: function () {
            var self = this;
            if (this.pictureSource) {
                this.el.picture.source = this.pictureSource;
                return;
            }
            var id = this.model.id;
            this.model.attachments.getModel({ name: "image", res_id: id, res_model: "res.partner" }, function (error, attachment) {
                if (error || !attachment || !(Number(attachment.id) > 0))
                    return;
                self.pictureSource = self.appmodel.pictureSource(attachment.path());
                if (self.el)
                    self.el.picture.source = self.pictureSource;
            });
        },

        select: function () {
            logEvent(this.TAG + "_select");
            this.model.set("select", true);
            var room = this.appmodel.modules.room;
            var panel = room && room.chats && room.chats.el;
            if (panel)
                panel.chat_header.currentIndex = PRIVATE;
            this.onAddMessage();
        },

        unbind: function (el) {
            if (this.el === el)
                this.el = null;
        },

        destroy: function () {
            this.stopListening();
            this.el = null;
        }
    });
    return Chat_Peer_View;
});
