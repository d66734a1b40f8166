import QtQuick 2.15
import ProgressBar 1.0
import Access 1.0

// The settings page: a header with "X" and the form's column.
Rectangle {
    id: settings_index_view
    implicitWidth: 430
    implicitHeight: 700
    color: "#ffffff"
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("settings.index.screen")
    Keys.onEscapePressed: if (settings_index_view.view) settings_index_view.view.close()

    property var view: null
    property string message: ""
    property alias fields: fields
    property alias progressbar: progressbar
    property var data_i18n: ({
        "settings.index.loading": qsTrId("settings.index.loading"),
        "settings.index.field.label.username": qsTrId("settings.index.field.label.username"),
        "settings.index.field.label.email": qsTrId("settings.index.field.label.email"),
        "settings.index.field.label.category": qsTrId("settings.index.field.label.category"),
        "settings.index.field.label.ansafone": qsTrId("settings.index.field.label.ansafone"),
        "settings.index.field.label.notification": qsTrId("settings.index.field.label.notification"),
        "settings.index.field.label.image": qsTrId("settings.index.field.label.image"),
        "settings.index.picture.refused": qsTrId("settings.index.picture.refused"),
        "settings.index.notsaved.unreachable": qsTrId("settings.index.notsaved.unreachable")
    })

    function render() {
        if (view && view.appmodel.get("os") === "ios")
            content.anchors.topMargin = 50;
    }

    Item {
        id: content
        anchors.fill: parent

        Rectangle {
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
                MouseArea { anchors.fill: parent; onClicked: settings_index_view.view.close() }
                FocusButton { name: qsTrId("app.access.close"); onActivated: settings_index_view.view.close() }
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
                text: qsTrId("settings.index.title")
            }
        }

        Flickable {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.bottomMargin: 10
            anchors.topMargin: 50
            contentHeight: fields.height + 10 + note.height
            clip: true

            Column {
                id: fields
                y: 5
                width: settings_index_view.width - 20
                spacing: 1
            }
            Text {
                id: note
                anchors.top: fields.bottom
                anchors.topMargin: 5
                width: fields.width
                visible: settings_index_view.message !== ""
                text: settings_index_view.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "#c0392b"
                font.pixelSize: 12
            }
        }
    }

    ProgressBar {
        id: progressbar
        anchors.fill: parent
        visible: false
        z: 10
    }
}
