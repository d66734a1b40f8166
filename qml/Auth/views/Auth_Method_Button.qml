import QtQuick 2.15
import FontAwesome 1.0
import Access 1.0

// One sign-in method: a coloured button with an icon glyph and a label.
Rectangle {
    id: button
    property string glyph: ""
    property string label: ""
    signal clicked()

    width: 210
    height: 40
    radius: 7

    Text {
        x: 0
        width: 60
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: FontAwesome.fontFamily
        font.pointSize: 25
        color: "#ffffff"
        text: button.glyph
    }

    Text {
        x: 40
        width: parent.width - 40
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pointSize: 10
        color: "#ffffff"
        text: button.label
    }

    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
    FocusButton {
        name: button.label
        enabled: button.visible
        onActivated: button.clicked()
    }
}
