import QtQuick 2.15
import QtQuick.Controls 2.15
import Access 1.0

// The single-line input of the text, number and e-mail fields: centred, 12 px, shown as
// plain text when the field is disabled. A change is reported `reportDelay` ms after the
// last edit, and only when the input accepts the text.
Item {
    id: line
    property alias input: input
    property alias validator: input.validator
    property alias inputMethodHints: input.inputMethodHints
    property bool disabled: false
    // The field's label, for screen readers.
    property string name: ""
    property int reportDelay: 500
    signal report(string text)

    anchors.fill: parent

    function fill(value) {
        input.text = value === undefined || value === null ? "" : String(value);
    }

    Timer {
        id: debounce
        interval: line.reportDelay
        onTriggered: if (input.acceptableInput) line.report(input.text)
    }

    TextField {
        id: input
        anchors.fill: parent
        visible: !line.disabled
        horizontalAlignment: TextInput.AlignHCenter
        font.pixelSize: 12
        selectByMouse: true
        background: null
        onTextChanged: debounce.restart()
        Accessible.name: line.name
        FocusFrame { spacing: -1 }
    }

    Text {
        anchors.fill: parent
        visible: line.disabled
        text: input.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        elide: Text.ElideRight
    }
}
