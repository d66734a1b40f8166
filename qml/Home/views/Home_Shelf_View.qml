import QtQuick 2.15
import Empty 1.0
import Access 1.0

// The home grid: two columns of channel tiles over the results' display mirror.
Item {
    id: home_shelf_view
    property var view: null
    property var itemview: ({})
    property alias listmodel: home_shelf_collection
    property alias grid: grid
    property alias empty: empty
    property var data_i18n: ({
        "home.shelf.emptytitle": qsTrId("home.shelf.emptytitle"),
        "home.shelf.emptymessage": qsTrId("home.shelf.emptymessage")
    })

    function render() {}
    function setItemView(itemView) { itemview[itemView.model.id] = itemView; }
    function getItemView(id) { return itemview[id] || null; }

    anchors.fill: parent

    ListModel { id: home_shelf_collection }

    GridView {
        id: grid
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 25
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        clip: true
        cellWidth: width / 2
        cellHeight: 150
        model: home_shelf_collection
        delegate: Home_Shelf_Item {
            width: grid.cellWidth
            height: grid.cellHeight
            shelf: home_shelf_view
        }
        onMovementEnded: if (atYEnd && home_shelf_view.view) home_shelf_view.view.next()

        // One Tab stop for the whole grid; the arrows move between tiles, Enter or Space
        // enters the tile's room, and the last row asks for the next page as a scroll does.
        activeFocusOnTab: true
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: qsTrId("home.shelf.grid")
        Keys.onReturnPressed: grid.enterCurrent()
        Keys.onEnterPressed: grid.enterCurrent()
        Keys.onSpacePressed: grid.enterCurrent()
        onCurrentIndexChanged: if (activeFocus && currentIndex >= count - 2 && home_shelf_view.view) home_shelf_view.view.next()
        function enterCurrent() {
            if (currentItem && currentItem.view)
                currentItem.view.select(true);
        }
    }

    Empty {
        id: empty
        anchors.fill: parent
        visible: false
    }
}
