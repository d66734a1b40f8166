import QtQuick 2.15
import QtQuick.Controls 2.15
import Dialog 1.0
import ProgressBar 1.0
import Access 1.0

// The Room page: the channel view fills it; the chats panel sits in the lower half;
// the dialog and the progress indicator lie over both.
Page {
    id: room_index_view
    width: 430
    height: 700
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("room.index.screen")
    // Escape closes the topmost: the chats panel when it shows (as the chat button does),
    // else the Room itself (as its close mark does).
    Keys.onEscapePressed: {
        var room = room_index_view.view;
        if (!room || !room.channel)
            return;
        if (room.chats && room.chats.el && room.chats.el.visible)
            room.channel.chat();
        else
            room.channel.shelf();
    }

    property var view: null
    property alias dialog: dialog
    property alias progressbar: progressbar
    property alias room_channel_view: room_channel_view
    property alias room_chats_view: room_chats_view
    property var data_i18n: ({
        "room.index.title": qsTrId("room.index.title"),
        "room.index.version": qsTrId("room.index.version")
    })

    function render() {}

    StackView.onActivated: if (view) view.onActivated()

    background: Rectangle { color: "#000000" }

    Item {
        id: room_channel_view
        anchors.fill: parent
    }

    Item {
        id: room_chats_view
        anchors.top: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 67
    }

    Dialog {
        id: dialog
        z: 200
    }

    ProgressBar {
        id: progressbar
        z: 201
    }
}
