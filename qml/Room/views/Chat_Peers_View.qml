import QtQuick 2.15
import FontAwesome 1.0

Item {
    id: chat_peers_view
    anchors.fill: parent

    property var view: null
    property var itemview: ({})
    property alias chat_peers_collection: chat_peers_collection
    property alias rows: rows

    function render() {}

    function setItemView(itemView) {
        itemview[itemView.model.id] = itemView;
    }

    function getItemView(id) {
        return itemview[id] || null;
    }

    function dropItemView(id) {
        delete itemview[id];
    }

    ListModel { id: chat_peers_collection }

    Text {
        anchors.top: chat_peers_view.top
        anchors.horizontalCenter: chat_peers_view.horizontalCenter
        text: "\uf141"
        color: "#ffffff"
        font.family: FontAwesome.fontFamily
        textFormat: Text.PlainText
    }

    ListView {
        id: rows
        anchors.fill: chat_peers_view
        anchors.topMargin: 15
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 5
        clip: true
        model: chat_peers_collection
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: count > 0
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: qsTrId("chat.peers.list")
        Keys.onReturnPressed: if (currentItem && currentItem.view) currentItem.view.select()
        Keys.onEnterPressed: if (currentItem && currentItem.view) currentItem.view.select()
        Keys.onSpacePressed: if (currentItem && currentItem.view) currentItem.view.select()
        delegate: Chat_Peer_View {}
    }
}
