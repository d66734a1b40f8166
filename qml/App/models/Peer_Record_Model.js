define(["underscore", "App/models/Peer_Base_Model"], function (_, Peer_Base_Model) {
    return Peer_Base_Model.extend({
        TAG: "Peer_Record_Model",
        defaults: {
            uplink: 0,
            downlink: 0,
            bandwidth: 80,
            minFrameRate: 1,
            maxFrameRate: 2,
            username: "",
            lang: "",
            birthday: "2015-01-01",
            category: null,
            likes: 0,
            dislikes: 0,
            message: "",
            aboutme: "",
            connected: false,
            list: false,
            sound: true,
            status: "offline",
            ansafone: false,
            ringtone: "",
            supplier: false,
            select: false,
            chat: false,
            dialer: "start",
            passroom: "",
            credits: false,
            cbm: 0,
            setup: true,
            channelbusy: false,
            npeers: 0,
            browser: "",
            balance: 0
        }
    });
});
