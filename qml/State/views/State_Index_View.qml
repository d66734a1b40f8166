import QtQuick 2.15
import FontAwesome 1.0
import Access 1.0

// "There are connection problems": a countdown, then a check of the server.
Rectangle {
    id: page
    implicitWidth: 320
    implicitHeight: 480
    color: "#ffffff"
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("state.index.screen")

    property var view: null
    property int timeout: 5
    property int seconds: 5
    property bool checking: false
    property color enable: "#a6f08c"
    property color disable: "#999090"
    property alias timer: timer
    property alias wifi: wifi

    Timer {
        id: timer
        interval: 1000
        repeat: true
        running: !page.checking
        onTriggered: if (page.view) page.view.tick()
    }

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 10
        height: 50
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 50
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#000000"
        font.family: "Verdana"
        font.bold: true
        font.italic: true
        font.pixelSize: 15
        wrapMode: Text.WordWrap
        text: qsTrId("state.index.title")
    }

    Text {
        id: wifi
        objectName: "wifi"
        width: 120
        height: 120
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -50
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: FontAwesome.fontFamily
        font.pixelSize: 120
        color: page.checking ? page.enable : page.disable
        text: "\uf1eb"
        // A tap checks at once instead of waiting for the countdown.
        MouseArea {
            anchors.fill: parent
            onClicked: if (page.view && !page.checking) page.view.check()
        }
        FocusButton {
            name: qsTrId("state.index.check")
            enabled: !page.checking
            onActivated: if (page.view) page.view.check()
        }
    }

    Text {
        objectName: "seconds"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 10
        font.bold: true
        font.pointSize: 12
        text: String(page.seconds)
    }

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 30
        height: 50
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 90
        horizontalAlignment: Text.AlignHCenter
        color: "#999090"
        font.family: "Verdana"
        font.italic: true
        font.pixelSize: 12
        lineHeight: 1.5
        wrapMode: Text.WordWrap
        text: qsTrId("state.index.msg")
    }
}
