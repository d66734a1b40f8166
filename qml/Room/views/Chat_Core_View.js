// What the public and the private chats share: the chat item with its message list and
// input, the message item views by id, and sending. A chat never lists what it sends:
// the author sees a message when the server delivers it back.
define(["underscore", "Room/views/Room_Base_View", "Room/views/Chat_Messages_View"],
function (_, Room_Base_View, Chat_Messages_View) {
    // Where a record sits in the maps below: its cid's number. The engine gives an object
    // a new shape for every new text key and keeps them all, which a long chat paid per
    // message; number keys are array slots.
    function slotOf(message) {
        var n = +String(message.cid).slice(1);
        return n > 0 ? n : message.cid;
    }

    return Room_Base_View.extend({
        TAG: "Chat_Core_View",

        pageUrl: function () {
            return "qrc:/Room/views/Chat_Core_View.qml";
        },

        initialize: function (attributes, appmodel) {
            Room_Base_View.prototype.initialize.apply(this, arguments);
            this.model = attributes.model;
            // Item views by message id, only for rows the list shows: a long chat keeps
            // no per-message view objects.
            this.items = {};
            this.listed = {};
            this.rowsDue = [];
            this.acknowledgeWanted = false;
            this.turnTimer = null;
            // Received messages of this chat that the server has not yet echoed as
            // viewed, by cid, and those of them not handed back since the last join or
            // render. A hand-back can be lost (a dropped packet, a reconnect): the record
            // then stays pending and goes back again after the next join or render.
            this.pending = {};
            this.unsent = {};
            var peer = this.peer();
            this.listenTo(peer.messages, "add", this.onAddMessage);
            this.listenTo(peer.messages, "change:status", this.onChangeStatus);
            this.listenTo(peer.messages, "received", this.onReceived);
            if (peer.connection && peer.connection.socket.joins)
                this.listenTo(peer.connection.socket.joins, "authorised", this.sendPendingAgain);
        },

        peer: function () {
            return this.model.peer;
        },

        own: function () {
            return this.appmodel.peers.getSupplier();
        },

        render: function (slot) {
            if (this.createItem(slot))
                this.el.visible = this.peer().get("select") === true;
            this.sendPendingAgain();
            return this;
        },

        // Whether the message belongs to this chat (public or private).
        matches: function (message) {
            return message.get("is_internal") === this.model.get("is_internal");
        },

        // Lists a message of this chat once, at the end. Its item view is made when the
        // list creates the row's delegate (itemViewFor).
        onAddMessage: function (message) {
            return this.listAt(message, -1);
        },

        isListed: function (message) {
            return this.listed[slotOf(message)] === true;
        },

        // Lists a message of this chat once, as row `index` (-1: at the end).
        listAt: function (message, index) {
            if (!this.el || !this.matches(message) || this.listed[slotOf(message)])
                return false;
            this.onChangeStatus(message);
            var type = message.get("message_type");
            if (!_.has(Chat_Messages_View, type)) {
                console.warn(this.TAG + ".onAddMessage: MESSAGE TYPE NOT SUPPORTE > " + type);
                return false;
            }
            this.listed[slotOf(message)] = true;
            var row = {
                id: String(message.id),
                subject: String(message.get("subject") || ""),
                body: String(message.get("body") || "")
            };
            if (index < 0) {
                this.appendSoon(row);
                return true;
            }
            this.appendDue();
            var rows = this.el.chat_message_collection;
            if (index >= rows.count)
                rows.append(row);
            else
                rows.insert(index, row);
            this.reportListed();
            return true;
        },

        // Rows for the end of the list wait for the end of the turn of the event loop and go
        // in together: the list then takes one change for a burst, not one per message.
        // Whatever reads or reorders the rows first appends what waits (appendDue).
        appendSoon: function (row) {
            this.rowsDue.push(row);
            this.atEndOfTurn();
        },

        // One timer a turn for the rows that wait and the hand-backs, in this order.
        atEndOfTurn: function () {
            if (this.turnTimer)
                return;
            var self = this;
            this.turnTimer = setTimeout(function () {
                self.turnTimer = null;
                self.appendDue();
                if (self.acknowledgeWanted) {
                    self.acknowledgeWanted = false;
                    self.acknowledgeNow();
                }
            }, 0);
        },

        appendDue: function () {
            if (!this.rowsDue.length)
                return;
            var due = this.rowsDue;
            this.rowsDue = [];
            if (!this.el)
                return;
            this.el.chat_message_collection.append(due);
            this.reportListed();
        },

        // Whether rows wait for the end of the turn to be listed.
        listingDue: function () {
            return this.rowsDue.length > 0;
        },

        // How long the chat is, said in the log at most once a REPORT_MS: a busy chat
        // writes no line per message, and the last count always comes out.
        REPORT_MS: 1000,

        reportListed: function () {
            if (this.reportTimer)
                return;
            var self = this;
            this.reportTimer = setTimeout(function () {
                self.reportTimer = null;
                if (self.el)
                    console.log(self.TAG + ".listAt: " + self.el.chat_message_collection.count + " messages listed");
            }, this.REPORT_MS);
        },

        // The row of message `id` from row `from` on, or -1.
        rowOf: function (id, from) {
            this.appendDue();
            var rows = this.el.chat_message_collection;
            for (var i = from; i < rows.count; ++i) {
                if (rows.get(i).id === id)
                    return i;
            }
            return -1;
        },

        // Each message of this chat that arrives is said once on the accessibility bus, as
        // its author and text. A payload that brings many says only its newest few: a
        // screen reader could not speak more, and the interface thread stays bounded.
        ANNOUNCED_PER_PAYLOAD: 5,

        onReceived: function (messages) {
            var application = window.application;
            if (!this.el || !application || !application.announce)
                return;
            var mine = _.filter(messages, this.matches, this);
            _.each(_.last(mine, this.ANNOUNCED_PER_PAYLOAD), function (message) {
                application.announce(this.announcement(message));
            }, this);
        },

        announcement: function (message) {
            var key = message.get("is_internal") === true ? "chat.message.announce.private" : "chat.message.announce";
            var author = String(message.get("subject") || "");
            var body = String(message.get("body") || "");
            return this.appmodel.t(key, this.el).replace(/%([12])/g, function (all, n) { return n === "1" ? author : body; });
        },

        // The item view of a listed message, made for the delegate that shows it.
        itemViewFor: function (id) {
            var item = this.items[id];
            if (item)
                return item;
            var message = this.peer().messages.get(id);
            if (!message || !this.listed[slotOf(message)])
                return null;
            item = this.items[id] = new Chat_Messages_View[message.get("message_type")]({ model: message }, this.appmodel);
            return item;
        },

        // The item view shown by a delegate now, or null.
        itemView: function (id) {
            return this.items[id] || null;
        },

        // The delegate went away (scrolled out or the list cleared): so does its view.
        releaseItemView: function (id, el) {
            var item = this.items[id];
            if (!item || (item.el && item.el !== el))
                return;
            item.destroy();
            delete this.items[id];
        },

        // Lists, in collection order, what the collection holds and this chat has not
        // listed yet.
        listPresent: function () {
            this.peer().messages.each(function (message) { this.onAddMessage(message); }, this);
        },

        // Whitespace alone sends nothing.
        send: function (text) {
            if (typeof text !== "string" || text.trim() === "")
                return false;
            this.logAction("send");
            var peer = this.peer();
            var own = this.own();
            var message = peer.messages.constructor.getRawModel({
                res_id: peer.id,
                author_id: own ? own.id : null,
                body: text,
                subject: own ? String(own.get("name") || "") : "",
                is_internal: this.model.get("is_internal")
            }, { appmodel: this.appmodel });
            peer.send(message);
            return true;
        },

        // The chats panel as the Room shows it: visible, and which tab is open.
        panel: function () {
            var room = this.room();
            var chats = room && room.chats;
            return chats && chats.el ? chats.el : null;
        },

        panelOn: function (tab) {
            var panel = this.panel();
            return !!panel && panel.visible && panel.chat_header.currentIndex === tab;
        },

        // Whether the record is one the user should send back as viewed (the subclass
        // says which: what others wrote in public, what the peer wrote in private).
        wantsAcknowledgement: function (message) {
            return false;
        },

        onChangeStatus: function (message) {
            var cid = slotOf(message);
            if (this.matches(message) && this.wantsAcknowledgement(message)) {
                if (!this.pending[cid])
                    this.pending[cid] = this.unsent[cid] = message;
            } else if (this.pending[cid]) {
                delete this.pending[cid];
                delete this.unsent[cid];
            }
        },

        // Hands each received record back, unchanged: the server marks it viewed. Only
        // what was not handed back since the last join or render is looked at, so a busy
        // chat does not go through its whole history on every message. The records of one
        // turn of the event loop go back together at its end, each as its own event, in
        // one trip through the socket: a burst would otherwise pay the trip per record.
        // Whether the chat is open to be viewed (acknowledging) is asked then, once for
        // the turn's updates.
        acknowledge: function () {
            this.acknowledgeWanted = true;
            this.atEndOfTurn();
        },

        // Whether received records wait for the end of the turn to go back.
        acknowledgeDue: function () {
            return this.acknowledgeWanted;
        },

        // The subclass says when what it holds is being viewed.
        acknowledging: function () {
            return false;
        },

        acknowledgeNow: function () {
            if (!this.el || !this.acknowledging())
                return;
            var unsent = _.values(this.unsent);
            this.unsent = {};
            var due = _.filter(unsent, this.wantsAcknowledgement, this);
            var peer = this.peer();
            // A peer that left meanwhile: they stay pending for its next join.
            if (due.length && peer.connection)
                peer.sendEach(due);
        },

        // After a (re)join or a render: every record still waiting for its viewed echo is
        // handed back again, now when the chat is open or with the next acknowledgement.
        sendPendingAgain: function () {
            this.unsent = _.clone(this.pending);
            if (this.el)
                this.onUpdateMessage();
        },

        // The subclass asks here for the hand-back (acknowledge); whether its chat is open
        // is looked at when the turn ends (acknowledging).
        onUpdateMessage: function () {},

        destroy: function () {
            this.stopListening();
            if (this.reportTimer)
                clearTimeout(this.reportTimer);
            this.reportTimer = null;
            if (this.turnTimer)
                clearTimeout(this.turnTimer);
            this.turnTimer = null;
            this.acknowledgeWanted = false;
            this.rowsDue = [];
            _.each(this.items, function (item) { item.destroy(); });
            this.items = {};
            this.listed = {};
            this.pending = {};
            this.unsent = {};
            // The chat item goes with the panel.
            this.el = null;
        }
    });
});
