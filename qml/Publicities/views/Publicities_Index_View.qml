import QtQuick 2.15
import QtQuick.Controls 2.15
import FontAwesome 1.0
import ProgressBar 1.0
import Empty 1.0
import Access 1.0

// The user's own promotional items: a header with "X", one form per item, an add button.
Rectangle {
    id: publicities_index_view
    implicitWidth: 430
    implicitHeight: 700
    color: "#ffffff"
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("publicities.index.screen")
    Keys.onEscapePressed: if (publicities_index_view.view) publicities_index_view.view.close()

    property var view: null
    property alias progressbar: progressbar
    property alias empty: empty
    property alias listmodel: publicities_index_collection
    property alias publicities_index_collection: publicities_index_collection
    property alias list: publicities_list_view
    property var data_i18n: ({
        "publicities.index.loading": qsTrId("publicities.index.loading"),
        "publicities.index.emptytitle": qsTrId("publicities.index.emptytitle"),
        "publicities.index.emptymsg": qsTrId("publicities.index.emptymsg")
    })

    // Item views by record id, for the delegates to find theirs.
    property QtObject itemview: QtObject {
        property var views: ({})
        function setItemView(view) { views[view.model.id] = view; }
        function getItemView(id) { return views[id] || null; }
    }

    function render() {
        if (view && view.appmodel.get("os") === "ios")
            content.anchors.topMargin = 50;
    }

    ListModel { id: publicities_index_collection }

    Item {
        id: content
        anchors.fill: parent

        Rectangle {
            id: header
            z: 2
            width: parent.width
            height: 50
            color: "#ffffff"

            Text {
                objectName: "close"
                width: 25
                height: 25
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                color: "#848484"
                font.pixelSize: 20
                text: "X"
                MouseArea { anchors.fill: parent; onClicked: publicities_index_view.view.close() }
                FocusButton { name: qsTrId("app.access.close"); onActivated: publicities_index_view.view.close() }
            }
            Text {
                anchors.fill: parent
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: "Arial"
                font.pointSize: 12
                font.bold: true
                text: qsTrId("publicities.index.title")
            }
        }

        ListView {
            id: publicities_list_view
            property var page: publicities_index_view
            anchors.fill: parent
            anchors.margins: 5
            anchors.topMargin: 50
            spacing: 5
            clip: true
            model: publicities_index_collection
            delegate: Publicity_Item_View {}
        }

        Empty {
            id: empty
            anchors.fill: parent
            anchors.topMargin: 50
            visible: false
        }

        Text {
            objectName: "plus"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 15
            anchors.bottomMargin: 20
            z: 3
            font.family: FontAwesome.fontFamily
            font.pixelSize: 48
            color: "#000000"
            text: "\uf055"
            MouseArea { anchors.fill: parent; onClicked: publicities_index_view.view.plus() }
            FocusButton { name: qsTrId("publicities.index.plus"); onActivated: publicities_index_view.view.plus() }
        }
    }

    ProgressBar {
        id: progressbar
        anchors.fill: parent
        visible: false
        z: 10
    }
}
