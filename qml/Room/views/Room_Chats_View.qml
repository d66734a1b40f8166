import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Access 1.0

// The chats panel: three tabs over the people present, the public chat and the private
// chats. The whole panel can be dragged.
Page {
    id: room_chats_view
    width: 350
    height: 400

    property var view: null
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("room.chats.panel")
    property alias chat_header: chat_header
    property alias room_chats_peers: room_chats_peers
    property alias room_chats_publics: room_chats_publics
    property alias room_chats_privates: room_chats_privates

    function render() {
        y = -120;
    }

    background: Rectangle {
        radius: 7
        color: "#111b21"
        opacity: 0.5
    }

    header: TabBar {
        id: chat_header
        width: parent.width
        opacity: 0.7
        currentIndex: 0
        background: null
        onCurrentIndexChanged: if (room_chats_view.view) room_chats_view.view.changeTab()
        Repeater {
            model: ["PEOPLE", "PUBLIC", "PRIVATE"]
            TabButton {
                id: tab
                required property string modelData
                required property int index
                text: tab.modelData
                background: null
                // Left and Right go to the neighbouring tab; Enter opens it as Space does.
                Keys.onLeftPressed: tab.openTab(tab.index - 1)
                Keys.onRightPressed: tab.openTab(tab.index + 1)
                Keys.onReturnPressed: tab.openTab(tab.index)
                Keys.onEnterPressed: tab.openTab(tab.index)
                function openTab(i) {
                    if (i < 0 || i >= chat_header.count)
                        return;
                    chat_header.currentIndex = i;
                    chat_header.itemAt(i).forceActiveFocus(Qt.TabFocusReason);
                }
                FocusFrame { spacing: -3 }
                contentItem: Text {
                    text: tab.text
                    color: "#ffffff"
                    font.bold: tab.checked
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    textFormat: Text.PlainText
                }
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        drag.target: room_chats_view
    }

    StackLayout {
        anchors.fill: parent
        currentIndex: chat_header.currentIndex
        Item { id: room_chats_peers }
        Item { id: room_chats_publics }
        Item { id: room_chats_privates }
    }
}
