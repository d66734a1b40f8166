import QtQuick 2.15

// The layer of the peer tiles, over the swipe surface.
Item {
    id: channel_peers_view
    width: 430
    height: 480
    anchors.fill: parent

    property var view: null

    function render() {}
}
