import QtQuick 2.15
import FontAwesome 1.0

// Placeholder for an empty list: a glyph, a title and a message.
Rectangle {
    id: root

    property alias title: titleText
    property alias message: messageText
    property alias background: card
    property alias icon: glyph.text

    function show(params) {
        params = params || {}
        glyph.text = params.icon ? String(params.icon) : ""
        titleText.text = params.title ? String(params.title) : ""
        messageText.text = params.message ? String(params.message) : ""
    }

    color: "#ffffff"

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.max(0, root.width - 40)
        height: column.implicitHeight + 40
        radius: 12
        color: "#f7f7f7"
        border.color: "#e3e3e3"
    }

    Column {
        id: column
        anchors.centerIn: card
        width: card.width - 32
        spacing: 8

        Text {
            id: glyph
            width: parent.width
            visible: glyph.text.length > 0
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: FontAwesome.fontFamily
            font.pixelSize: 48
            color: "#9e9e9e"
        }
        Text {
            id: titleText
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 16
            font.bold: true
            color: "#333333"
        }
        Text {
            id: messageText
            width: parent.width
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 13
            color: "#757575"
        }
    }
}
