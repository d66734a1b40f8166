import QtQuick 2.15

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
        // A picture that does not decode shows nothing.
        onStatusChanged: {
            if (status === Image.Error)
                console.log("Channel_Animation_Photo: the photo does not decode, nothing shown");
            else if (status === Image.Ready)
                console.log("Channel_Animation_Photo: shows a photo of " + sourceSize.width + "x" + sourceSize.height);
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
