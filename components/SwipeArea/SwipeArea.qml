import QtQuick 2.15

// Fills its parent and reports a drag as a swipe in its main direction.
MouseArea {
    id: root

    // Shorter drags are taps, not swipes.
    property real threshold: 30
    property point origin

    signal swipe(string direction)

    anchors.fill: parent

    onPressed: origin = Qt.point(mouse.x, mouse.y)
    onReleased: {
        var dx = mouse.x - origin.x
        var dy = mouse.y - origin.y
        if (Math.max(Math.abs(dx), Math.abs(dy)) < threshold)
            return
        if (Math.abs(dx) >= Math.abs(dy))
            swipe(dx > 0 ? "right" : "left")
        else
            swipe(dy > 0 ? "down" : "up")
    }
}
