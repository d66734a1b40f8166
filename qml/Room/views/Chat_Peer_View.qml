import QtQuick 2.15
import Pictures 1.0
import QtQuick.Window 2.15
import QtGraphicalEffects 1.15
import Access 1.0

// One PEOPLE row. Name, welcome text and last message are other people's words: plain text.
Rectangle {
    id: chat_peer_view
    width: ListView.view ? ListView.view.width : 340
    height: 80
    radius: 10
    color: "#1f2c3355"
    border.color: "#1f1f1f33"

    required property var model
    property var view: null
    property alias info: info
    property alias date: date
    property alias picture: picture
    property alias username: username
    property alias pending: pending

    Accessible.role: Accessible.ListItem
    Accessible.name: [username.text, info.text].filter(function (part) { return part !== ""; }).join(", ")
    Accessible.focusable: true
    Accessible.onPressAction: if (chat_peer_view.view) chat_peer_view.view.select()

    FocusFrame {
        spacing: -2
        shown: chat_peer_view.ListView.isCurrentItem && chat_peer_view.ListView.view.activeFocus
    }

    Item {
        id: avatar
        width: 58
        height: 58
        anchors.left: parent.left
        anchors.leftMargin: 15
        anchors.verticalCenter: parent.verticalCenter
        Rectangle {
            id: circle
            anchors.fill: parent
            radius: 29
            border.color: "#cccccc"
            color: "#eeeeee"
        }
        Image {
            id: picture
            anchors.fill: parent
            source: "qrc:/item_480x480.png"
            fillMode: Image.PreserveAspectCrop
            // Somebody's picture, decoded at the size of the circle, not at the sender's.
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            asynchronous: true
            visible: false
        }
        OpacityMask {
            anchors.fill: parent
            source: picture
            maskSource: circle
        }
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 90
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 5
        spacing: 2

        Item {
            width: parent.width
            height: 25
            Text {
                id: username
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.rightMargin: 40
                anchors.verticalCenter: parent.verticalCenter
                text: chat_peer_view.model.name
                color: "#ffffff"
                font.bold: true
                font.family: "Tahoma"
                font.pointSize: 11
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            Rectangle {
                id: pending
                width: 22
                height: 22
                radius: 11
                color: "#05a884"
                visible: false
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.top: parent.top
                property alias count: count
                Text {
                    id: count
                    anchors.centerIn: parent
                    text: "0"
                    color: "#ffffff"
                    font.bold: true
                    font.pointSize: 10
                    textFormat: Text.PlainText
                }
            }
        }

        Item {
            width: parent.width
            height: 50
            Text {
                id: info
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: chat_peer_view.model.message
                color: "#b7b7b7"
                font.pointSize: 11
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
                textFormat: Text.PlainText
            }
        }
    }

    Text {
        id: date
        visible: false
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 3
        anchors.right: parent.right
        anchors.rightMargin: 10
        color: "#b7b7b7"
        font.pointSize: 10
        textFormat: Text.PlainText
    }

    MouseArea {
        anchors.fill: parent
        onClicked: if (chat_peer_view.view) chat_peer_view.view.select()
    }

    Component.onCompleted: {
        var list = ListView.view ? ListView.view.parent : null;
        view = list && list.getItemView ? list.getItemView(chat_peer_view.model.id) : null;
        if (view) {
            view.el = chat_peer_view;
            view.render();
        }
    }

    Component.onDestruction: if (view) view.unbind(chat_peer_view)
}
