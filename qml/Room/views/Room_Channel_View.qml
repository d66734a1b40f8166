import QtQuick 2.15
import QtQuick.Controls 2.15
import FontAwesome 1.0
import SwipeArea 1.0
import Access 1.0

// The channel: main area at the back, the swipe surface and the tiles over it, the close
// mark and the control bar in front.
Item {
    id: room_channel_view
    anchors.fill: parent

    property var view: null
    property alias list: listButton.label
    property alias chat: chatButton.label
    property alias screen: screenButton.label
    property alias microphone: microphoneButton.label
    property alias camera: cameraButton
    property alias controls: controls
    property alias channel_publicities_view: channel_publicities_view
    property alias channel_peers_view: channel_peers_view

    function render() {
        var margin = Math.max(0, (width - controls.width) / 2);
        bar.anchors.leftMargin = margin;
        bar.anchors.rightMargin = margin;
    }

    Item {
        id: channel_publicities_view
        anchors.fill: parent
    }

    Item {
        id: channel_peers_view
        anchors.fill: parent
        SwipeArea {
            onSwipe: function (direction) {
                if (room_channel_view.view)
                    room_channel_view.view.swipe(direction)
            }
        }
    }

    Text {
        objectName: "close"
        width: 25
        height: 25
        x: 10
        y: room_channel_view.view && room_channel_view.view.appmodel.get("os") === "ios" ? 50 : 10
        text: "X"
        color: "#ffffff"
        font.pixelSize: 20
        textFormat: Text.PlainText
        MouseArea {
            anchors.fill: parent
            onClicked: room_channel_view.view.shelf()
        }
        FocusButton {
            objectName: "close-button"
            name: qsTrId("app.access.close")
            onActivated: room_channel_view.view.shelf()
        }
    }

    ScrollView {
        id: bar
        height: 32
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 30
        clip: true

        Row {
            id: controls
            Channel_Control_Button { glyph: "\uf053" }
            Channel_Control_Button { id: chatButton; glyph: "\uf075"; name: qsTrId("room.control.chat"); onClicked: room_channel_view.view.chat() }
            Channel_Control_Button { id: microphoneButton; glyph: "\uf130"; name: qsTrId("room.control.microphone"); onClicked: room_channel_view.view.microphone() }
            Channel_Control_Button {
                id: cameraButton
                glyph: "\uf03d"
                name: qsTrId("room.control.camera")
                property Item icon: cameraButton.label
                property Item info: cameraInfo
                onClicked: room_channel_view.view.camera()
                Text {
                    id: cameraInfo
                    anchors.centerIn: parent
                    text: "1"
                    visible: false
                    font.bold: true
                    color: "#ffffff"
                    textFormat: Text.PlainText
                }
            }
            Channel_Control_Button { objectName: "like"; glyph: "\uf004"; name: qsTrId("room.control.like"); pressedColor: "#db0a0a"; onClicked: room_channel_view.view.like() }
            Channel_Control_Button { id: listButton; glyph: "\uf005"; name: qsTrId("room.control.list"); onClicked: room_channel_view.view.list() }
            Channel_Control_Button { objectName: "dislike"; glyph: "\uf165"; name: qsTrId("room.control.dislike"); pressedColor: "#242424"; onClicked: room_channel_view.view.dislike() }
            Channel_Control_Button { objectName: "photo"; glyph: "\uf030"; name: qsTrId("room.control.photo"); pressedColor: "#0689bf"; onClicked: room_channel_view.view.photo() }
            Channel_Control_Button { id: screenButton; glyph: "\uf10a"; name: qsTrId("room.control.screen"); onClicked: room_channel_view.view.screen() }
            Channel_Control_Button { glyph: "\uf054" }
        }
    }
}
