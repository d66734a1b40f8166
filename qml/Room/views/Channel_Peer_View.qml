import QtQuick 2.15
import Pictures 1.0
import QtQuick.Window 2.15
import QtGraphicalEffects 1.15
import FontAwesome 1.0
import Access 1.0

// One peer's floating tile: picture, streams, and the badge bar. Dragged by the user;
// one tap selects (after the double-tap window), a double tap enlarges.
Rectangle {
    id: channel_peer_view
    width: 150
    height: 150
    radius: 10
    color: "#1f2c3355"
    border.color: "#1f1f1f33"
    Drag.active: tapArea.drag.active

    property var view: null
    property alias chats: chats
    property alias likes: likes
    property alias streams: streamsBadge
    property alias picture: picture
    property alias controls: controls
    property alias scaleanimator: scaleanimator
    property alias channel_streams_view: channel_streams_view
    property alias tapTimer: tapTimer
    // The peer's name, for screen readers.
    readonly property string peerName: view && view.model ? String(view.model.get("name") || "") : ""

    function render() {
        if (!view)
            return;
        var place = view.placement();
        x = place.x;
        y = place.y;
        tapTimer.interval = view.TAP_DELAY;
    }

    function animateScale(from, to) {
        scaleanimator.stop();
        scaleanimator.from = from;
        scaleanimator.to = to;
        scaleanimator.start();
    }

    // The enlarged tile grows about its centre: it moves, with the growth, as far as it
    // takes to stay wholly inside the area, and while enlarged it is dragged only there.
    // Shrunk again it goes back to where it was, unless it was dragged meanwhile.
    property real enlargement: 1
    readonly property real reach: (enlargement - 1) * width / 2
    property point placeBefore: Qt.point(0, 0)
    property point placeInside: Qt.point(0, 0)

    function enlarge(to) {
        placeBefore = Qt.point(x, y);
        enlargement = to;
        var area = parent;
        var left = reach, top = reach;
        var right = area && area.width > 0 ? area.width - width - reach : x;
        var bottom = area && area.height > 0 ? area.height - height - reach : y;
        placeInside = Qt.point(Math.max(left, Math.min(x, right)), Math.max(top, Math.min(y, bottom)));
        moveTo(placeInside);
        animateScale(1, to);
    }

    function shrink(from) {
        enlargement = 1;
        if (x === placeInside.x && y === placeInside.y)
            moveTo(placeBefore);
        animateScale(from, 1);
    }

    function moveTo(place) {
        mover.stop();
        moveX.to = place.x;
        moveY.to = place.y;
        mover.start();
    }

    ParallelAnimation {
        id: mover
        NumberAnimation { id: moveX; target: channel_peer_view; property: "x"; duration: scaleanimator.duration }
        NumberAnimation { id: moveY; target: channel_peer_view; property: "y"; duration: scaleanimator.duration }
    }

    MouseArea {
        id: tapArea
        anchors.fill: parent
        drag.target: channel_peer_view
        drag.minimumX: channel_peer_view.enlargement > 1 ? channel_peer_view.reach : -Number.MAX_VALUE
        drag.minimumY: channel_peer_view.enlargement > 1 ? channel_peer_view.reach : -Number.MAX_VALUE
        drag.maximumX: channel_peer_view.enlargement > 1 && channel_peer_view.parent
                       ? channel_peer_view.parent.width - channel_peer_view.width - channel_peer_view.reach : Number.MAX_VALUE
        drag.maximumY: channel_peer_view.enlargement > 1 && channel_peer_view.parent
                       ? channel_peer_view.parent.height - channel_peer_view.height - channel_peer_view.reach : Number.MAX_VALUE
        onClicked: {
            if (tapTimer.running) {
                tapTimer.stop();
                channel_peer_view.view.tapHandler();
            } else {
                tapTimer.restart();
            }
        }
        Timer {
            id: tapTimer
            interval: 200
            repeat: false
            onTriggered: channel_peer_view.view.select()
        }
    }

    FocusButton {
        objectName: "tile"
        role: Accessible.ListItem
        name: channel_peer_view.peerName
        onActivated: if (channel_peer_view.view) channel_peer_view.view.select()
    }

    Item {
        anchors.fill: parent
        anchors.margins: 1
        Image {
            id: picture
            anchors.fill: parent
            source: "qrc:/item_480x480.png"
            fillMode: Image.PreserveAspectCrop
            // The peer's picture, decoded at the tile's size at its largest (a double tap
            // enlarges it 1.7 times), not at the size the peer uploaded.
            sourceSize: Qt.size(Math.ceil(width * 1.7 * Screen.devicePixelRatio), Math.ceil(height * 1.7 * Screen.devicePixelRatio))
            asynchronous: true
            visible: false
        }
        Rectangle {
            id: pictureMask
            anchors.fill: parent
            radius: 8
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: picture
            maskSource: pictureMask
        }
    }

    Item {
        id: channel_streams_view
        anchors.fill: parent
    }

    ScaleAnimator {
        id: scaleanimator
        target: channel_peer_view
        duration: 300
    }

    Item {
        id: controls
        height: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 5

        Rectangle {
            anchors.fill: parent
            color: "#484848"
            radius: 7
            opacity: 0.5
        }

        Item {
            id: chats
            objectName: "chats"
            width: 28
            height: 18
            x: 3
            anchors.verticalCenter: parent.verticalCenter
            visible: false
            property alias message: chatCount
            Text {
                anchors.centerIn: parent
                text: "\uf075"
                font.family: FontAwesome.fontFamily
                font.pointSize: 18
                color: "#05a884"
                textFormat: Text.PlainText
            }
            Text {
                id: chatCount
                anchors.centerIn: parent
                text: "0"
                font.bold: true
                font.pointSize: 12
                color: "#ffffff"
                textFormat: Text.PlainText
            }
            MouseArea {
                anchors.fill: parent
                onClicked: channel_peer_view.view.chat()
            }
            FocusButton {
                name: qsTrId("room.peer.chat").replace("%1", channel_peer_view.peerName)
                enabled: chats.visible
                onActivated: channel_peer_view.view.chat()
            }
        }

        Item {
            id: likes
            objectName: "likes"
            width: 70
            height: 20
            anchors.centerIn: parent
            property alias value: likesText
            Text {
                id: likesText
                anchors.centerIn: parent
                text: "\uf004 0"
                color: "#ffffff"
                font.family: FontAwesome.fontFamily
                font.pointSize: 15
                textFormat: Text.PlainText
            }
            MouseArea {
                anchors.fill: parent
                onPressed: likesText.color = "#db0a0a"
                onReleased: likesText.color = "#ffffff"
                onCanceled: likesText.color = "#ffffff"
                onClicked: channel_peer_view.view.like()
            }
            FocusButton {
                name: qsTrId("room.peer.like").replace("%1", channel_peer_view.peerName)
                onActivated: channel_peer_view.view.like()
            }
        }

        Item {
            id: streamsBadge
            objectName: "streams"
            width: 28
            height: 18
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            property alias info: streamCount
            Text {
                anchors.centerIn: parent
                text: "\uf03d"
                font.family: FontAwesome.fontFamily
                font.pointSize: 18
                color: "#05a884"
                textFormat: Text.PlainText
            }
            Text {
                id: streamCount
                anchors.centerIn: parent
                text: "0"
                font.bold: true
                font.pointSize: 12
                color: "#ffffff"
                textFormat: Text.PlainText
            }
            MouseArea {
                anchors.fill: parent
                onClicked: channel_peer_view.view.streams.next()
            }
            FocusButton {
                name: qsTrId("room.peer.streams").replace("%1", channel_peer_view.peerName)
                onActivated: channel_peer_view.view.streams.next()
            }
        }
    }
}
