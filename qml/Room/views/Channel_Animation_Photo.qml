import QtQuick 2.15
import QtQuick.Window 2.15
import Pictures 1.0

Item {
    id: room_animation_favorite
    width: 128
    height: 128

    property var view: null
    property alias image: image
    property alias message: message
    // The final tilt, set by the view.
    property int angle: 0

    function render() { appear.start(); }

    Image {
        id: image
        objectName: "photo"
        width: 128
        height: 128
        fillMode: Image.PreserveAspectFit
        scale: 0
        // Decoded at the size of its largest scale on this screen, not the sender's size.
        sourceSize.width: Math.ceil(width * 1.5 * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * 1.5 * Screen.devicePixelRatio)
        // A picture that is refused or does not decode shows nothing; the Image's own
        // warning says why.
        onStatusChanged: {
            if (status === Image.Ready)
                console.log("Channel_Animation_Photo: shows a photo of " + implicitWidth + "x" + implicitHeight);
        }
    }

    Text {
        id: message
        anchors.fill: parent
        anchors.margins: 10
        textFormat: Text.PlainText
    }

    ParallelAnimation {
        id: appear
        NumberAnimation { target: image; property: "rotation"; from: 0; to: room_animation_favorite.angle; duration: 800 }
        SequentialAnimation {
            NumberAnimation { target: image; property: "scale"; from: 0; to: 1.5; duration: 800 }
            NumberAnimation { target: image; property: "scale"; from: 1.5; to: 1; duration: 800 }
        }
    }
}
