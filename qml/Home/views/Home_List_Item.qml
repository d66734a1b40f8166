import QtQuick 2.15
import QtQuick.Window 2.15
import FontAwesome 1.0
import Pictures 1.0
import Access 1.0

// One peer of the list strip.
Rectangle {
    id: home_list_item
    property var strip: null
    property var view: null
    // The row of the list model (its roles by name, `id` first); given by the view.
    required property var model
    property string picture: ""
    property alias status: dot.color
    property string name: ""
    // The peer's presence word ("stream", "online", ...), said with the name.
    property string presence: ""
    readonly property var presenceNames: ({
        "stream": qsTrId("home.search.field.label.stream"),
        "online": qsTrId("home.search.field.label.online"),
        "private": qsTrId("home.search.field.label.private"),
        "censure": qsTrId("home.search.field.label.censure"),
        "offline": qsTrId("home.search.field.label.offline")
    })

    Accessible.role: Accessible.ListItem
    Accessible.name: home_list_item.presenceNames[home_list_item.presence]
                     ? home_list_item.name + ", " + home_list_item.presenceNames[home_list_item.presence]
                     : home_list_item.name
    Accessible.focusable: true
    Accessible.onPressAction: if (home_list_item.view) home_list_item.view.select()

    Component.onCompleted: {
        view = strip ? strip.getItemView(home_list_item.model.id) : null;
        if (view) {
            view.el = home_list_item;
            view.render();
        }
    }
    Component.onDestruction: if (view) view.release(home_list_item)

    radius: 5
    color: "#ffffff"
    border.color: "#c6c6c6"

    Image {
        anchors.fill: parent
        anchors.margins: 1
        opacity: 0.1
        source: "qrc:/item_480x480.png"
        sourceSize.width: Math.max(120, Math.ceil(home_list_item.width * Screen.devicePixelRatio))
        fillMode: Image.PreserveAspectCrop
        visible: photo.status !== Image.Ready
    }
    Image {
        id: photo
        anchors.fill: parent
        anchors.margins: 1
        opacity: 0.1
        source: home_list_item.view ? home_list_item.view.appmodel.pictureSource(home_list_item.picture) : ""
        asynchronous: true
        sourceSize.width: Math.max(120, Math.ceil(home_list_item.width * Screen.devicePixelRatio))
        fillMode: Image.PreserveAspectCrop
    }

    Text {
        id: dot
        width: 18
        height: 18
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 2
        opacity: 0.7
        text: "\uf111"
        font.family: FontAwesome.fontFamily
        color: "#23b125"
    }

    MouseArea {
        anchors.fill: parent
        onClicked: if (home_list_item.view) home_list_item.view.select()
    }

    FocusFrame {
        spacing: -3
        shown: home_list_item.ListView.isCurrentItem && home_list_item.ListView.view.activeFocus
    }
}
