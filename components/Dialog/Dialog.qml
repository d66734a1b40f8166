import QtQuick 2.15
import Access 1.0

// A message box over its page; it stays until the user closes it.
FocusScope {
    id: root

    property alias title: titleText.text
    property alias message: messageText.text

    signal closed()

    function show(params) {
        params = params || {}
        titleText.text = params.title !== undefined && params.title !== null ? String(params.title) : ""
        messageText.text = params.message !== undefined && params.message !== null ? String(params.message) : ""
        visible = true
        forceActiveFocus()
    }
    function close() {
        if (!visible)
            return
        visible = false
        closed()
    }

    anchors.fill: parent
    visible: false
    z: 100

    Keys.onEscapePressed: close()
    Accessible.role: Accessible.Dialog
    Accessible.name: titleText.text !== "" ? titleText.text : messageText.text
    Keys.onReturnPressed: close()

    Rectangle {
        anchors.fill: parent
        color: "#66000000"
        MouseArea {
            anchors.fill: parent
            onWheel: wheel.accepted = true
        }
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 320)
        height: column.implicitHeight + 32
        radius: 12
        color: "#ffffff"

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 32
            spacing: 12

            Text {
                id: titleText
                width: parent.width
                visible: titleText.text.length > 0
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 16
                font.bold: true
                color: "#222222"
            }
            Text {
                id: messageText
                width: parent.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 14
                color: "#555555"
            }
            Rectangle {
                id: okButton
                objectName: "okButton"
                width: parent.width
                height: 36
                radius: 8
                color: okArea.pressed ? "#1565c0" : "#1e88e5"

                Text {
                    anchors.centerIn: parent
                    text: "OK"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    color: "#ffffff"
                }
                MouseArea {
                    id: okArea
                    anchors.fill: parent
                    onClicked: root.close()
                }
                FocusButton {
                    name: "OK"
                    onActivated: root.close()
                }
            }
        }
    }
}
