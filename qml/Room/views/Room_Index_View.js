// The Room: the page of one live channel, with the channel view (main area, tiles,
// control bar) and the chats panel. At most one Room exists; changing channel closes it
// and opens a new one.
define(["underscore", "App/views/App_Module_View", "Room/views/Room_Channel_View", "Room/views/Room_Chats_View"],
function (_, App_Module_View, Room_Channel_View, Room_Chats_View) {
    return App_Module_View.extend({
        TAG: "Room_Index_View",
        module: "Room",

        initialize: function (attributes, appmodel) {
            App_Module_View.prototype.initialize.apply(this, arguments);
            this.model = this.options.model || null;
            this.channel = null;
            this.chats = null;
            this.$el = null;
            this.listenTo(appmodel.peers, "remove", this.onRemovePeer);
        },

        // The channel itself went away (its program ended or lost its connection): the
        // Room waits in the channel's namespace, so it hears when the channel is back.
        onRemovePeer: function (peer) {
            if (!this.page || !this.model || peer !== this.model || peer.isSupplier())
                return;
            console.log(this.TAG + ".onRemovePeer: the channel left, waiting for it to come back");
            var self = this;
            // The list still holds the record while it announces the removal.
            setTimeout(function () {
                if (!self.page || self.model !== peer)
                    return;
                self.appmodel.peers.getModel({ id: peer.id }, function (error, channel) {
                    if (error || !channel)
                        return console.log(self.TAG + ".onRemovePeer: channel " + peer.id + " could not be loaded again");
                    if (self.page && self.model === peer)
                        self.model = channel;
                });
            }, 0);
        },

        render: function () {
            console.log(this.TAG + ".render:");
            var page = this.createPage();
            if (!page)
                return this;
            page.progressbar.show({ message: "Loading..." });
            page.render();
            this.$el = this.pushPage(page);
            if (this.model)
                this.model.set("select", false);
            this.channel = new Room_Channel_View(null, this.appmodel);
            this.channel.render(page.room_channel_view);
            this.channel.show();
            this.chats = new Room_Chats_View(null, this.appmodel);
            this.chats.render(page.room_chats_view);
            this.chats.hide();
            if (this.model)
                this.model.set("select", true);
            if (this.chats.el)
                this.chats.el.x = (page.width - this.chats.el.width) / 2;
            this.checkVersion();
            page.progressbar.hide();
            console.log(this.TAG + ".render: end");
            return this;
        },

        // A newer client on the server is announced once per opening; a failed read shows nothing.
        checkVersion: function () {
            var self = this;
            this.appmodel.info.fetch({
                success: function (info) {
                    if (!self.page)
                        return;
                    if (Number(self.appmodel.get("version")) < Number(info.get("version")))
                        self.dialog({ title: self.t("room.index.title"), message: self.t("room.index.version") });
                },
                error: function (model, response) {
                    console.log(self.TAG + ".checkVersion: server information unavailable (" + (response && response.status) + ")");
                }
            });
        },

        // The page is on top and takes input.
        onActivated: function () {
            console.log(this.TAG + ".onActivated:");
        },

        show: function () {
            if (this.page && this.inStack())
                window.stackView.pop(this.page);
        },

        hide: function () {
            window.stackView.pop();
        },

        dialog: function (params) {
            if (this.page)
                this.page.dialog.show(params);
        },

        // Leaves the Room: its views go, every peer but the user's own leaves the peer
        // list in one removal, and the registry forgets the Room.
        destroy: function () {
            console.log(this.TAG + ".destroy:");
            if (this.page)
                this.page.progressbar.show({ message: "Removing..." });
            if (this.channel)
                this.channel.destroy();
            if (this.chats)
                this.chats.destroy();
            this.channel = this.chats = null;
            this.stopListening(this.appmodel.peers, "remove", this.onRemovePeer);
            var peers = this.appmodel.peers;
            var others = peers.filter(function (peer) { return !peer.isSupplier(); });
            console.log(this.TAG + ".destroy: " + others.length + " peers leave, " + (peers.length - others.length) + " stays");
            peers.remove(_.pluck(others, "id"));
            if (this.page)
                this.page.progressbar.hide();
            App_Module_View.prototype.destroy.apply(this, arguments);
            console.log(this.TAG + ".destroy: end");
        }
    });
});
