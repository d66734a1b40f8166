import QtQuick 2.15

// The streams of one tile, laid over each other; only the selected one shows.
Item {
    id: peer_streams_view
    width: 150
    height: 150

    property var view: null
    property alias channel_stream_view: channel_stream_view

    function render() {}

    Item {
        id: channel_stream_view
        anchors.fill: parent
    }
}
