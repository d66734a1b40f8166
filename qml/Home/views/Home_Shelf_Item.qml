import QtQuick 2.15
import QtQuick.Window 2.15
import FontAwesome 1.0
import Pictures 1.0
import Access 1.0

// One tile of the home grid. It binds itself to the script view registered for its row's
// id when it completes, and lets go of it when the grid drops it.
Item {
    id: home_shelf_item
    property var shelf: null
    property var view: null
    // The row of the list model (its roles by name, `id` first); given by the view.
    required property var model
    property string name: ""
    property string chats: ""
    property string picture: ""
    property bool placeholder: false
    // The pictures decode at the width they are shown at, in device pixels.
    readonly property int pictureWidth: Math.max(1, Math.ceil((width - 4) * Screen.devicePixelRatio))
    property alias status: dot.color
    // The peer's presence word ("stream", "online", ...), said with the name.
    property string presence: ""
    readonly property var presenceNames: ({
        "stream": qsTrId("home.search.field.label.stream"),
        "online": qsTrId("home.search.field.label.online"),
        "private": qsTrId("home.search.field.label.private"),
        "censure": qsTrId("home.search.field.label.censure"),
        "offline": qsTrId("home.search.field.label.offline")
    })

    // Read as the channel's name and status; the grid moves the focus with the arrows.
    Accessible.role: Accessible.ListItem
    Accessible.name: home_shelf_item.presenceNames[home_shelf_item.presence]
                     ? home_shelf_item.name.trim() + ", " + home_shelf_item.presenceNames[home_shelf_item.presence]
                     : home_shelf_item.name.trim()
    Accessible.focusable: true
    Accessible.onPressAction: if (home_shelf_item.view) home_shelf_item.view.select(true)

    Component.onCompleted: {
        view = shelf ? shelf.getItemView(home_shelf_item.model.id) : null;
        if (view) {
            view.el = home_shelf_item;
            view.render();
        }
    }
    Component.onDestruction: if (view) view.release(home_shelf_item)

    // The frame's white fill; its border is drawn over the picture (below).
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: 5
        color: "#ffffff"

        // The picture fills the frame's inside, square; a white ring whose inner edge is the
        // picture's rounded outline (radius 4) covers its corners. Plain rectangles, so a
        // grid of tiles adds no effect layer, offscreen texture or shader of its own.
        Item {
            id: pictures
            anchors.fill: parent
            anchors.margins: 1
            opacity: home_shelf_item.placeholder ? 0.2 : 1

            Image {
                anchors.fill: parent
                visible: photo.status !== Image.Ready
                source: "qrc:/item_480x480.png"
                asynchronous: true
                sourceSize.width: home_shelf_item.pictureWidth
                fillMode: Image.PreserveAspectCrop
            }
            // A picture that fails to load leaves the placeholder on view.
            Image {
                id: photo
                objectName: "photo"
                anchors.fill: parent
                source: home_shelf_item.view ? home_shelf_item.view.appmodel.pictureSource(home_shelf_item.picture) : ""
                asynchronous: true
                sourceSize.width: home_shelf_item.pictureWidth
                fillMode: Image.PreserveAspectCrop
            }
        }
        // White from the picture's rounded outline out to past the frame, then the frame's
        // border over it.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -1
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: "#ffffff"
        }
        Rectangle {
            anchors.fill: parent
            radius: 5
            color: "transparent"
            border.color: "#c7c7c7"
        }

        Rectangle {
            z: 3
            height: 20
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 3
            radius: 5
            color: Qt.rgba(1, 1, 1, 0.8)
            border.color: "#eeeeee"
            Text {
                anchors.fill: parent
                text: home_shelf_item.name
                textFormat: Text.PlainText
                font.pointSize: 8
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }

        Text {
            id: dot
            width: 18
            height: 18
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 5
            opacity: 0.7
            text: "\uf111"
            font.family: FontAwesome.fontFamily
            color: "#23b125"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        Item {
            z: 5
            width: 18
            height: 18
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 5
            opacity: 0.7
            visible: home_shelf_item.chats !== ""
            Text {
                anchors.centerIn: parent
                text: "\uf075"
                font.family: FontAwesome.fontFamily
                font.pointSize: 18
                color: "#9bd349"
            }
            Text {
                objectName: "message"
                anchors.centerIn: parent
                text: home_shelf_item.chats
                textFormat: Text.PlainText
                font.pointSize: 10
                font.bold: true
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: if (home_shelf_item.view) home_shelf_item.view.select(true)
    }

    FocusFrame {
        spacing: -3
        shown: home_shelf_item.GridView.isCurrentItem && home_shelf_item.GridView.view.activeFocus
    }
}
