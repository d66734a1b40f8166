import QtQuick 2.15
import QtGraphicalEffects 1.15

// One introduction page: gradient panel, round picture, title and message.
Item {
    id: slide
    property url picture
    property string title: ""
    property string message: ""

    Rectangle {
        x: 5
        width: parent.width - 10
        y: -40
        height: 40 + parent.height / 2 + 50
        radius: 40
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#01a8b4" }
            GradientStop { position: 1.0; color: "#0b2947" }
        }
    }

    Image {
        id: image
        width: 240
        height: 240
        y: 50
        anchors.horizontalCenter: parent.horizontalCenter
        source: slide.picture
        fillMode: Image.PreserveAspectCrop
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: 240; height: 240; radius: 120 }
        }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height / 2
        color: "#ffffff"
        font.family: "Verdana"
        font.bold: true
        font.pixelSize: 25
        horizontalAlignment: Text.AlignHCenter
        text: slide.title
    }

    Text {
        x: 10
        width: parent.width - 20
        y: parent.height / 2 + 80
        height: parent.height / 2 - 80 - 40
        color: "#000000"
        opacity: 0.7
        font.family: "Verdana"
        font.pixelSize: 14
        lineHeight: 1.2
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        clip: true
        text: slide.message
    }
}
