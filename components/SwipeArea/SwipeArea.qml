import QtQuick 2.15

// Fills its parent and reports a drag as a swipe in its main direction.
MouseArea {
    id: root

    // Shorter drags are taps, not swipes.
    property real threshold: 30
    property point origin

    signal swipe(string direction)

    anchors.fill: parent

    onPressed: function (mouse) { root.origin = Qt.point(mouse.x, mouse.y) }
    onReleased: function (mouse) {
        var dx = mouse.x - root.origin.x
        var dy = mouse.y - root.origin.y
        if (Math.max(Math.abs(dx), Math.abs(dy)) < root.threshold)
            return
        if (Math.abs(dx) >= Math.abs(dy))
            root.swipe(dx > 0 ? "right" : "left")
        else
            root.swipe(dy > 0 ? "down" : "up")
    }
}
