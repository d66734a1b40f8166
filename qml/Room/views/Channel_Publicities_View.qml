import QtQuick 2.15
import Pictures 1.0
import QtMultimedia 5.15
import QtQuick.Window 2.15

// The main area: the placeholder, a promotional picture or looping video, or a peer's
// live picture drawn from its tile's video output; the reaction layer lies over them.
Item {
    id: channel_publicities_view
    anchors.fill: parent

    property var view: null
    property alias image: image
    property alias promo: promo
    property alias stream: stream
    property alias room_animation_space: room_animation_space
    property alias room_animations: room_animations

    function render() {
        var os = view ? view.appmodel.get("os") : "";
        if (os === "ios" || os === "android")
            stream.samples = 2;
    }

    Rectangle {
        id: room_animation_space
        anchors.fill: parent
        color: "#000000"

        Image {
            width: 150
            height: 150
            anchors.centerIn: parent
            source: "qrc:/item_480x480.png"
        }

        ShaderEffectSource {
            id: stream
            objectName: "mirror"
            anchors.fill: parent
            visible: false
            recursive: true
            wrapMode: ShaderEffectSource.ClampToEdge
            function setSource(source) { sourceItem = source ? source : null; }
        }

        Video {
            id: promo
            anchors.fill: parent
            muted: true
            autoPlay: true
            autoLoad: true
            visible: true
            loops: MediaPlayer.Infinite
            fillMode: VideoOutput.PreserveAspectCrop
            function setSource(value) { source = value ? value : ""; }
        }

        Image {
            id: image
            anchors.fill: parent
            visible: false
            fillMode: Image.PreserveAspectCrop
            // A promotional picture of the channel, decoded at the area's size.
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            asynchronous: true
            function setSource(value) { source = value ? value : ""; }
        }
    }

    // The reaction layer (hearts and thumbs-down) over the pictures.
    Item {
        id: room_animations
        anchors.fill: parent
    }
}
