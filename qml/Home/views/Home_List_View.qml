import QtQuick 2.15
import FontAwesome 1.0
import Access 1.0

// The list strip: an arrow line to open or close it, and the peers of the list.
Item {
    id: home_list_view
    property var view: null
    property var itemview: ({})
    property alias list_peers_collection: list_peers_collection
    property alias maximizeArrow: maximizeArrow
    property alias minimizeArrow: minimizeArrow
    property alias footer_list_view: footer_list_view

    function render() {}
    function setItemView(itemView) { itemview[itemView.model.id] = itemView; }
    function getItemView(id) { return itemview[id] || null; }
    function maximize() { if (view) view.maximize(); }
    function minimize() { if (view) view.minimize(); }

    anchors.fill: parent
    anchors.leftMargin: 5
    anchors.rightMargin: 5
    anchors.bottomMargin: 5

    ListModel { id: list_peers_collection }

    Item {
        id: arrows
        width: parent.width
        height: 20
        Text {
            id: maximizeArrow
            anchors.centerIn: parent
            text: "\uf0d8"
            font.family: FontAwesome.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: "#808080"
        }
        Text {
            id: minimizeArrow
            anchors.centerIn: parent
            visible: false
            text: "\uf0d7"
            font.family: FontAwesome.fontFamily
            font.pixelSize: 16
            font.bold: true
            color: "#808080"
        }
        MouseArea {
            anchors.fill: parent
            onClicked: maximizeArrow.visible ? home_list_view.maximize() : home_list_view.minimize()
        }
        FocusButton {
            objectName: "list-toggle"
            name: qsTrId("home.list.toggle")
            onActivated: maximizeArrow.visible ? home_list_view.maximize() : home_list_view.minimize()
        }
    }

    Rectangle {
        anchors.top: arrows.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: "#d0d0d0"
        radius: 5

        ListView {
            id: footer_list_view
            anchors.fill: parent
            anchors.topMargin: 2
            orientation: ListView.Horizontal
            spacing: 5
            clip: true
            model: list_peers_collection
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: qsTrId("home.list.channels")
            Keys.onReturnPressed: footer_list_view.enterCurrent()
            Keys.onEnterPressed: footer_list_view.enterCurrent()
            Keys.onSpacePressed: footer_list_view.enterCurrent()
            function enterCurrent() {
                if (currentItem && currentItem.view)
                    currentItem.view.select();
            }
            delegate: Home_List_Item {
                width: footer_list_view.width / 3.7
                height: 92
                strip: home_list_view
            }
        }
    }
}
