import QtQuick 2.15

// Where the keyboard focus is: a two-tone ring around the item it is put in, light
// outside and dark inside, so that it reads on the white pages and over the Room's video
// alike. It shows only while `shown` holds (by default: while its parent has the focus).
Rectangle {
    id: frame
    property bool shown: parent ? parent.activeFocus : false
    property real spacing: 2

    anchors.fill: parent
    anchors.margins: -spacing - 2
    visible: shown
    z: 1000
    color: "transparent"
    radius: 6
    border.width: 2
    border.color: "#ffffff"

    Rectangle {
        anchors.fill: parent
        anchors.margins: 2
        radius: Math.max(0, frame.radius - 2)
        color: "transparent"
        border.width: 3
        border.color: "#1565c0"
    }
}
