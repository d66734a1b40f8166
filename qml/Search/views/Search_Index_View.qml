import QtQuick 2.15
import ProgressBar 1.0
import Access 1.0

// The Search settings page: a header with "X" and the title, and the filter's fields.
Rectangle {
    id: search_index_view
    property var view: null
    property bool ios: false
    property alias fields: fields
    property alias progressbar: progressbar
    property var data_i18n: ({
        "search.index.loading": qsTrId("search.index.loading"),
        "home.search.field.label.category": qsTrId("home.search.field.label.category"),
        "home.search.field.label.stream": qsTrId("home.search.field.label.stream"),
        "home.search.field.label.online": qsTrId("home.search.field.label.online"),
        "home.search.field.label.private": qsTrId("home.search.field.label.private"),
        "home.search.field.label.censure": qsTrId("home.search.field.label.censure"),
        "home.search.field.label.offline": qsTrId("home.search.field.label.offline"),
        "home.search.field.label.distance": qsTrId("home.search.field.label.distance")
    })

    function render() {}

    color: "#ffffff"
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("search.index.screen")
    Keys.onEscapePressed: if (search_index_view.view) search_index_view.view.close()

    Item {
        id: content
        anchors.fill: parent
        anchors.topMargin: search_index_view.ios ? 50 : 0

        Rectangle {
            id: header
            z: 2
            width: parent.width
            height: 50
            color: "#ffffff"

            Text {
                id: close
                width: 25
                height: 25
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "X"
                color: "#848484"
                font.pixelSize: 20
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -10
                    onClicked: if (search_index_view.view) search_index_view.view.close()
                }
                FocusButton {
                    objectName: "close-button"
                    name: qsTrId("app.access.close")
                    onActivated: if (search_index_view.view) search_index_view.view.close()
                }
            }

            Text {
                anchors.fill: parent
                anchors.leftMargin: 40
                anchors.rightMargin: 40
                text: qsTrId("search.index.title")
                font.family: "Arial"
                font.pointSize: 16
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 50
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.bottomMargin: 10
            contentHeight: fields.height + 10
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: fields
                y: 5
                width: parent.width
                spacing: 1
            }
        }
    }

    ProgressBar {
        id: progressbar
        z: 10
        visible: false
    }
}
