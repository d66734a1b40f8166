import QtQuick 2.15

Item {
    id: channel_animation_favorite
    width: 128
    height: 128

    property var view: null
    property alias image: image
    property alias message: message

    function render() { appear.start(); }

    Image {
        id: image
        width: 128
        height: 128
        source: "qrc:/star128x128.png"
        scale: 0
    }

    Text {
        id: message
        anchors.fill: parent
        anchors.margins: 10
        color: "#ffffff"
        font.italic: true
        font.pointSize: 8
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
    }

    ParallelAnimation {
        id: appear
        NumberAnimation { target: image; property: "rotation"; from: 0; to: 360; duration: 2000 }
        SequentialAnimation {
            NumberAnimation { target: image; property: "scale"; from: 0; to: 1.2; duration: 800 }
            NumberAnimation { target: image; property: "scale"; from: 1.2; to: 1; duration: 800 }
        }
    }
}
