import QtQuick 2.15
import QtQuick.Window 2.15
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

    property bool firstPageShown: false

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

    // Once per grid, the first frame that shows a page of tiles with every picture that was
    // found: the moment a user sees the filled home (the start-up benchmark reads it). A
    // last lookup that finds no picture changes nothing on screen and brings no frame, so
    // a slow timer looks too until then.
    readonly property bool awaitingFirstPage: !firstPageShown && visible && grid.count > 0

    function checkFirstPage() {
        if (!awaitingFirstPage || !pageShown())
            return;
        firstPageShown = true;
        console.log("Home_Shelf_View.firstPage: end");
    }

    Connections {
        target: home_shelf_view.Window.window
        enabled: home_shelf_view.awaitingFirstPage
        function onFrameSwapped() { home_shelf_view.checkFirstPage(); }
    }

    Timer {
        interval: 250
        repeat: true
        running: home_shelf_view.awaitingFirstPage
        onTriggered: home_shelf_view.checkFirstPage()
    }

    function findPhoto(item) {
        if (item.objectName === "photo")
            return item;
        for (var i = 0; i < item.children.length; i += 1) {
            var found = findPhoto(item.children[i]);
            if (found)
                return found;
        }
        return null;
    }

    // Every tile in view has its picture answer, and shows the picture it names (or, when
    // that picture cannot load, its placeholder).
    function pageShown() {
        var top = grid.contentY, bottom = top + grid.height, tiles = grid.contentItem.children, seen = 0;
        for (var i = 0; i < tiles.length; i += 1) {
            var tile = tiles[i];
            if (!tile.visible || tile.y + tile.height <= top || tile.y >= bottom || tile.view === undefined)
                continue;
            seen += 1;
            if (tile.placeholder)
                continue;
            if (!tile.view || tile.view.picture === undefined)
                return false;
            var photo = tile.view.picture ? findPhoto(tile) : null;
            // A picture that cannot load has settled too: the tile shows its placeholder.
            if (photo && (photo.status === Image.Loading || photo.status === Image.Null))
                return false;
        }
        return seen > 0;
    }

    Empty {
        id: empty
        anchors.fill: parent
        visible: false
    }
}
