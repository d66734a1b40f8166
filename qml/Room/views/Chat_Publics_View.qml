import QtQuick 2.15

Item {
    id: chat_publics_view
    anchors.fill: parent

    property var view: null
    property alias chats_publics_view: chats_publics_view

    function render() {}

    Item {
        id: chats_publics_view
        anchors.fill: chat_publics_view
    }
}
