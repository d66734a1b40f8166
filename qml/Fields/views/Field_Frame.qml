import QtQuick 2.15

// What every field page shares: the label on top and, below it, the framed box that the
// page's control fills. Labels show user and server text, so always as plain text.
Item {
    id: frame
    property var view: null
    property alias label: labelText.text
    // Text right-aligned on the label line (the slider's value).
    property alias note: noteText
    property bool capitalize: true
    default property alias content: box.data

    width: parent ? parent.width : 300
    height: 70

    Text {
        id: labelText
        x: 5
        width: frame.width / 2 - 5
        color: "#808080"
        font.family: "Arial"
        font.bold: true
        font.capitalization: frame.capitalize ? Font.Capitalize : Font.MixedCase
        textFormat: Text.PlainText
        elide: Text.ElideRight
    }

    Text {
        id: noteText
        anchors { right: parent.right; rightMargin: 5 }
        color: "#808080"
        font.family: "Arial"
        font.bold: true
        textFormat: Text.PlainText
    }

    Rectangle {
        id: box
        color: "transparent"
        radius: 5
        border.color: "#c6c6c6"
        border.width: 1
        anchors { fill: parent; leftMargin: 5; rightMargin: 5; bottomMargin: 10; topMargin: 18 }
    }
}
