import QtQuick 2.15
import FontAwesome 1.0
import Access 1.0

// One glyph button of the control bar. `pressedColor` (when set) shows while it is held.
Item {
    id: button
    width: 35
    height: 32

    property alias glyph: label.text
    property alias color: label.color
    property alias label: label
    property string pressedColor: ""
    // What a screen reader says; a button without one does nothing and stays out of
    // the Tab order and the accessibility tree.
    property string name: ""

    signal clicked()

    Text {
        id: label
        anchors.centerIn: parent
        font.family: FontAwesome.fontFamily
        font.pointSize: 17
        color: "#ffffff"
        textFormat: Text.PlainText
    }

    MouseArea {
        anchors.fill: parent
        onPressed: if (button.pressedColor !== "") label.color = button.pressedColor
        onReleased: if (button.pressedColor !== "") label.color = "#ffffff"
        onCanceled: if (button.pressedColor !== "") label.color = "#ffffff"
        onClicked: button.clicked()
    }

    FocusButton {
        name: button.name
        acts: button.name !== ""
        // Inside the bar's clipped strip: the ring stays within the button.
        frame.spacing: -2
        onActivated: button.clicked()
    }
}
