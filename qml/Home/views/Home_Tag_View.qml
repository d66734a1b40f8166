import QtQuick 2.15
import Access 1.0

// The tag drop-down, over the home page just under the search box.
Rectangle {
    id: home_tag_view
    property var view: null
    property var itemview: ({})
    property alias home_tag_collection: home_tag_collection
    property alias list: list

    function render() {}
    function setItemView(itemView) { itemview[itemView.model.id || itemView.model.cid] = itemView; }
    function getItemView(id) { return itemview[id] || null; }

    z: 3
    width: 220
    height: 120
    visible: false
    anchors.horizontalCenter: parent.horizontalCenter
    y: 41
    radius: 10
    border.color: "#c7c7c7"

    ListModel { id: home_tag_collection }

    ListView {
        id: list
        anchors.fill: parent
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        clip: true
        model: home_tag_collection
        activeFocusOnTab: home_tag_view.visible && count > 0
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: qsTrId("home.tag.list")
        Keys.onReturnPressed: list.chooseCurrent()
        Keys.onEnterPressed: list.chooseCurrent()
        Keys.onSpacePressed: list.chooseCurrent()
        Keys.onEscapePressed: home_tag_view.visible = false
        function chooseCurrent() {
            if (currentItem && currentItem.view)
                currentItem.view.select();
        }
        delegate: Home_Tag_Item { tags: home_tag_view }
    }
}
