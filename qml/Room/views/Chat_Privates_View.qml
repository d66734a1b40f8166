import QtQuick 2.15
import Empty 1.0

Item {
    id: chat_privates_view
    anchors.fill: parent

    property var view: null
    property alias empty: empty
    property alias chats_privates_view: chats_privates_view
    property var data_i18n: ({
        "chat.privates.emptytitle": qsTrId("chat.privates.emptytitle"),
        "chat.privates.emptymessage": qsTrId("chat.privates.emptymessage")
    })

    function render() {}

    Empty {
        id: empty
        anchors.fill: chat_privates_view
        visible: false
        color: "#00000000"
        Component.onCompleted: {
            title.color = "#ffffff";
            message.color = "#ffffff";
            background.visible = false;
        }
    }

    Item {
        id: chats_privates_view
        anchors.fill: chat_privates_view
    }
}
