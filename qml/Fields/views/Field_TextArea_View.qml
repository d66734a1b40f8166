import QtQuick 2.15
import QtQuick.Controls 2.15
import Access 1.0

Field_Frame {
    id: page
    height: 100
    property alias input: input
    property int reportDelay: 500

    function render() {
        label = view.model.label();
        input.readOnly = view.model.get("data-disabled") === true;
        var value = view.model.get("value");
        input.text = value === undefined || value === null ? "" : String(value);
    }

    Timer {
        id: debounce
        interval: page.reportDelay
        onTriggered: page.view.change(input.text)
    }

    ScrollView {
        anchors.fill: parent
        clip: true
        TextArea {
            id: input
            wrapMode: TextEdit.Wrap
            horizontalAlignment: TextEdit.AlignHCenter
            textFormat: TextEdit.PlainText
            font.pixelSize: 12
            selectByMouse: true
            background: null
            onTextChanged: debounce.restart()
            Accessible.name: page.label
            FocusFrame { spacing: -1 }
        }
    }
}
