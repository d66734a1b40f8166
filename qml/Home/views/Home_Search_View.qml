import QtQuick 2.15
import QtQuick.Controls 2.15
import FontAwesome 1.0
import Access 1.0

// The search box: a glyph, the text field and the settings button.
Rectangle {
    id: home_search_view
    property var view: null
    property int lookupDelay: 800
    property alias search: search
    property alias lookup: lookup

    function clear() { search.text = ""; }

    anchors.fill: parent
    radius: 10
    border.color: "#c6c6c6"

    Text {
        width: 30
        height: 30
        anchors.left: parent.left
        text: "\uf002"
        font.family: FontAwesome.fontFamily
        font.pointSize: 12
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#808080"
    }

    TextField {
        id: search
        height: 30
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 12
        padding: 0
        placeholderText: qsTrId("home.search.placeholder")
        Accessible.name: qsTrId("home.search.placeholder")
        background: Item {}
        selectByMouse: true
        onTextChanged: {
            // Short texts neither ask nor cancel a pending lookup.
            if (text.length > 2) {
                lookup.text = text;
                lookup.restart();
            }
        }
    }

    // Trailing-edge debounce: one lookup, with the last text, once typing pauses.
    Timer {
        id: lookup
        property string text: ""
        interval: home_search_view.lookupDelay
        onTriggered: if (home_search_view.view) home_search_view.view.find(text)
    }

    Text {
        width: 30
        height: 30
        anchors.right: parent.right
        text: "\uf107"
        font.family: FontAwesome.fontFamily
        font.pointSize: 12
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "#808080"
        MouseArea {
            anchors.fill: parent
            onClicked: if (home_search_view.view) home_search_view.view.settings()
        }
        FocusButton {
            objectName: "search-settings"
            name: qsTrId("home.search.settings")
            onActivated: if (home_search_view.view) home_search_view.view.settings()
        }
    }
}
