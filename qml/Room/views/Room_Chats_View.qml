import QtQuick 2.15
import QtQuick.Controls 2.15

// The chats panel. For now an empty, draggable panel; the tabs and chats come with the
// chat work.
Page {
    id: room_chats_view
    width: 350
    height: 400

    property var view: null

    function render() {
        y = -120;
    }

    background: Rectangle {
        radius: 7
        color: "#111b21"
        opacity: 0.5
    }

    MouseArea {
        anchors.fill: parent
        drag.target: room_chats_view
    }
}
