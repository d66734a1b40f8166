import QtQuick 2.15
import QtQuick.Particles 2.15

// Hearts (likes) and thumbs-down (dislikes) that rise from the bottom edge and drift.
// The emitters have no start time: particles emitted "as if" 15 s ago would be born at
// the end of their 15 s life, and a pulse would show nothing.
Item {
    id: channel_animations_view
    anchors.fill: parent

    property var view: null
    property alias room_emitter_heart: room_emitter_heart
    property alias room_emitter_banner: room_emitter_banner

    // How many pulses each emitter was given; the particles themselves cannot be counted.
    property int heartPulses: 0
    property int bannerPulses: 0

    function render() {}

    function pulseHearts(ms) {
        ++heartPulses;
        room_emitter_heart.pulse(ms);
    }

    function pulseBanners(ms) {
        ++bannerPulses;
        room_emitter_banner.pulse(ms);
    }

    ParticleSystem {
        id: hearts
        anchors.fill: parent
        ImageParticle {
            source: "qrc:/heart128x128.png"
            opacity: 0.7
        }
        Wander { xVariance: 25; pace: 25 }
        Emitter {
            id: room_emitter_heart
            objectName: "hearts"
            width: parent.width
            height: 150
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 3
            enabled: false
            emitRate: 3
            lifeSpan: 15000
            size: 48
            sizeVariation: 32
            acceleration: PointDirection { y: -6; xVariation: 2; yVariation: 2 }
        }
    }

    ParticleSystem {
        id: banners
        anchors.fill: parent
        ImageParticle {
            source: "qrc:/dislike128x128.png"
            opacity: 0.5
        }
        Wander { xVariance: 25; pace: 25 }
        Emitter {
            id: room_emitter_banner
            objectName: "dislikes"
            width: parent.width
            height: 150
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 3
            enabled: false
            emitRate: 3
            lifeSpan: 15000
            size: 48
            sizeVariation: 32
            acceleration: PointDirection { y: -6; xVariation: 2; yVariation: 2 }
        }
    }
}
