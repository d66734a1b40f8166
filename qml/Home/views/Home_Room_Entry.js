// Every way from the home into a channel ends here: the channel's peer record (found or
// loaded into the application's peers), then its Room module, shown over the home.
define(["underscore"], function (_) {
    function openRoom(appmodel, peer, tag) {
        try {
            appmodel.getModule({ module: "Room", model: peer }, function (room) {
                if (room)
                    room.show();
            });
        } catch (e) {
            console.log(tag + ".room: the Room module is unavailable (" + e + ")");
        }
    }

    return {
        openRoom: openRoom,

        // By id: looked up (or fetched) in the application's peers first.
        enter: function (appmodel, id, tag) {
            appmodel.peers.getModel({ id: id }, function (error, peer) {
                if (error || !peer) {
                    console.log(tag + ".room: channel " + id + " could not be loaded");
                    return;
                }
                openRoom(appmodel, peer, tag);
            });
        }
    };
});
