// The application model: the merged configuration as attributes, the shared lists and
// the module registry through which every screen is opened.
define(["underscore", "backbone", "jquery",
        "App/collections/Peers_Record_Collection",
        "App/collections/Lists_Models_Collection",
        "App/collections/App_Publicities_Collection",
        "App/collections/Cameras_Models_Collection",
        "App/models/App_Info_Model"],
function (_, Backbone, $, Peers_Record_Collection, Lists_Models_Collection,
          App_Publicities_Collection, Cameras_Models_Collection, App_Info_Model) {
    function parseCameras(text) {
        try {
            var cameras = JSON.parse(text || "[]");
            return _.isArray(cameras) ? cameras : [];
        } catch (e) {
            console.log("App_Base_Model.parseCameras: the camera list is not JSON (" + e.message + ")");
            return [];
        }
    }

    return Backbone.Model.extend({
        TAG: "App_Base_Model",

        initialize: function (attributes, options) {
            console.log(this.TAG + ".initialize:");
            this.modules = {};
            this.peers = new Peers_Record_Collection([], { appmodel: this });
            this.lists = new Lists_Models_Collection([], { appmodel: this });
            this.publicities = new App_Publicities_Collection([], { appmodel: this });

            var os = Qt.platform.os;
            this.set("os", os);
            if (os === "ios" || os === "android") {
                if (window.application)
                    window.application.flags = Qt.Window | Qt.MaximizeUsingFullscreenGeometryHint;
                this.set("mobile", true);
            }
            // Requests get a time limit, so that an unreachable server shows the
            // connection-state screen instead of waiting forever.
            $.ajaxSettings.timeout = Number(this.get("request_timeout")) || 0;

            this.cameras = new Cameras_Models_Collection(parseCameras(window.enumerateDevices()), { appmodel: this });
            this.set("ga_session_id", window.getSetting("ga_session_id"));
            if (window.analytics)
                window.analytics.enable(JSON.stringify(this.toJSON()));
            this.info = new App_Info_Model({}, { appmodel: this });

            // The script host's event logger gets what it needs from here, kept current.
            this.on("change", this.shareEventContext, this);
            this.listenTo(this.peers, "add remove reset change:supplier change:id change:country change:city",
                          this.shareEventContext);
            this.shareEventContext();
            console.log(this.TAG + ".initialize: end");
        },

        shareEventContext: function () {
            if (!window.setEventContext)
                return;
            var own = this.peers.getSupplier();
            window.setEventContext({
                api_key: this.get("amplitude_api_key"),
                url: this.get("amplitude_url"),
                platform: this.get("os"),
                device_id: this.get("ga_session_id"),
                user: own ? { id: own.get("id"), country: own.get("country"), city: own.get("city") } : null
            });
        },

        url: function () {
            return this.get("url");
        },

        // The Image source for a picture that others sent (an http(s) or data: address):
        // through the picture guard, which reads its header before any decode and refuses
        // one above `picture_max_size` on a side. The program's own pictures stay as they are.
        pictureSource: function (address) {
            if (typeof address !== "string" || !/^(https?|data):/i.test(address))
                return address;
            return "image://pictures/" + this.get("picture_max_size") + "/" + address;
        },

        t: function (text, options) {
            var map = options && options.data_i18n;
            if (map && Object.prototype.hasOwnProperty.call(map, text))
                return map[text];
            return text;
        },

        setModule: function (module, instance) {
            this.modules[module.toLowerCase()] = instance;
            this.trigger("setModule:" + module, instance);
        },

        // The module's view, created, registered and rendered on first use. Loading is
        // synchronous, so the instance is also returned.
        getModule: function (conditions, callback) {
            var options = _.isString(conditions) ? { module: conditions } : _.clone(conditions);
            var name = options.module;
            options.path = options.path || "";
            var registered = this.modules[name.toLowerCase()];
            if (registered) {
                if (callback)
                    callback(registered);
                return registered;
            }
            var self = this;
            var id = options.path + name + "/views/" + name + "_Index_View";
            var instance = null;
            var failure = null;
            window.require([id], function (View) {
                instance = new View(options, self);
                self.setModule(name, instance);
                instance.render();
            }, function (error) {
                failure = error;
                _.each(error.requireModules || [id], function (failed) { window.require.undef(failed); });
                window.require.undef(id);
            });
            if (failure)
                throw this.TAG + ".getModule: " + failure;
            if (callback)
                callback(instance);
            return instance;
        }
    });
});
