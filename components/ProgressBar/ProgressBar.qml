import QtQuick 2.15
import QtQuick.Controls 2.15 as Controls

// Covers its page while something loads and keeps taps from reaching the page.
Rectangle {
    id: root

    property alias text: label.text

    function show(params) {
        label.text = params && params.message !== undefined && params.message !== null ? String(params.message) : ""
        visible = true
    }
    function hide() {
        visible = false
    }

    anchors.fill: parent
    visible: false
    color: "#66000000"

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: wheel.accepted = true
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 260)
        height: column.implicitHeight + 32
        radius: 12
        color: "#ffffff"

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12

            Controls.BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                running: root.visible
            }
            Text {
                id: label
                width: parent.width
                visible: label.text.length > 0
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 14
                color: "#333333"
            }
        }
    }
}
