import QtQuick 2.15
import Pictures 1.0
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import FontAwesome 1.0
import Dialog 1.0
import ProgressBar 1.0
import Access 1.0

// The home page: header with the menu and the search box, the channel grid, the list
// strip at the bottom and the side drawer.
Page {
    id: home_index_view
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("home.index.screen")
    property var view: null
    property alias dialog: dialog
    property alias picture: drawerPicture
    property alias progressbar: progressbar
    property alias drawer: drawer
    property alias username: username
    property alias home_search_view: home_search_view
    property alias home_shelf_view: home_shelf_view
    property alias home_list_view: home_list_view
    property var data_i18n: ({
        "home.index.loading": qsTrId("home.index.loading")
    })

    function render() {
        var own = view && view.model;
        username.text = own && own.get("name") ? String(own.get("name")) : "email";
        if (view && view.appmodel.get("os") === "ios") {
            header.height = 100;
            home_shelf_view.anchors.topMargin = 100;
        }
    }

    Rectangle {
        id: header
        z: 2
        width: parent.width
        height: 50
        color: "#ffffff"
        border.color: "#c6c6c6"

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: "\uf0c9"
            font.family: FontAwesome.fontFamily
            font.pixelSize: 27
            opacity: 0.5
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                onClicked: drawer.open()
            }
            FocusButton {
                name: qsTrId("home.index.menu")
                onActivated: drawer.open()
            }
        }

        Item {
            id: home_search_view
            width: 220
            height: 30
            anchors.centerIn: parent
        }
    }

    Item {
        id: home_shelf_view
        anchors.fill: parent
        anchors.topMargin: 50
    }

    Rectangle {
        id: home_list_view
        z: 2
        height: 120
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.bottom
        anchors.topMargin: -20
        color: "#ffffff"
        border.color: "#c6c6c6"
        function minimize() { anchors.topMargin = -20; }
        function maximize() { anchors.topMargin = -120; }
    }

    Drawer {
        id: drawer
        edge: Qt.LeftEdge
        // Only while the home is the page on top: never over a room or a settings page.
        interactive: home_index_view.StackView.status === StackView.Active
        width: home_index_view.width * 0.8
        height: home_index_view.height
        exit: Transition { SmoothedAnimation { velocity: -1 } }
        // Opened from the keyboard, the drawer takes it (Tab walks its entries, Escape
        // closes it); closed, the home page has it back while the home is on top.
        focus: true
        Accessible.role: Accessible.Pane
        Accessible.name: qsTrId("home.index.drawer")
        onClosed: if (home_index_view.StackView.status === StackView.Active) home_index_view.forceActiveFocus()
        onOpened: if (drawerEntries.count > 0) drawerEntries.itemAt(0).focusEntry()

        Item {
            id: drawerTop
            width: parent.width
            height: 150

            Rectangle {
                id: pictureFrame
                x: 30
                width: 100
                height: 100
                anchors.verticalCenter: parent.verticalCenter
                radius: 50
                color: "#eeeeee"
                border.color: "#cccccc"

                Image {
                    id: drawerPicture
                    anchors.fill: parent
                    anchors.margins: 1
                    source: "qrc:/item_480x480.png"
                    sourceSize.width: Math.max(200, Math.ceil(pictureFrame.width * Screen.devicePixelRatio))
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: false
                    onStatusChanged: if (status === Image.Error) source = "qrc:/item_480x480.png"
                }
                Rectangle {
                    id: pictureMask
                    anchors.fill: drawerPicture
                    radius: width / 2
                    visible: false
                }
                OpacityMask {
                    anchors.fill: drawerPicture
                    source: drawerPicture
                    maskSource: pictureMask
                }
            }

            Text {
                id: username
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 120
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: "email"
                textFormat: Text.PlainText
                font.pointSize: 8
                font.bold: true
                font.italic: true
                opacity: 0.7
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }

        Rectangle {
            anchors.top: drawerTop.bottom
            anchors.bottom: drawerFooter.top
            anchors.left: parent.left
            anchors.right: parent.right
            color: "transparent"
            border.color: "#c6c6c6"

            Column {
                anchors.fill: parent
                anchors.margins: 15
                spacing: 1

                Repeater {
                    id: drawerEntries
                    model: [
                        { glyph: "\uf086", label: qsTrId("home.index.mychannel"), action: "room" },
                        { glyph: "\uf013", label: qsTrId("home.index.settings"), action: "setting" },
                        { glyph: "\uf0ee", label: qsTrId("home.index.publicities"), action: "publicities" },
                        { glyph: "\uf08b", label: qsTrId("home.index.signout"), action: "logout" }
                    ]
                    delegate: Item {
                        id: entry
                        required property var modelData
                        width: parent.width
                        height: 40
                        Text {
                            width: 35
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.glyph
                            font.family: FontAwesome.fontFamily
                            font.pointSize: 18
                            color: "#555555"
                        }
                        Text {
                            anchors.left: parent.left
                            anchors.leftMargin: 50
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.modelData.label
                            font.family: "Verdana"
                            font.pixelSize: 12
                        }
                        function focusEntry() { entryButton.forceActiveFocus(Qt.TabFocusReason); }
                        function act() {
                            drawer.close();
                            if (home_index_view.view)
                                home_index_view.view[entry.modelData.action]();
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: entry.act()
                        }
                        FocusButton {
                            id: entryButton
                            objectName: "drawer-" + entry.modelData.action
                            name: entry.modelData.label
                            arrowKeys: true
                            onActivated: entry.act()
                        }
                    }
                }
            }
        }

        Item {
            id: drawerFooter
            width: parent.width
            height: 20
            anchors.bottom: parent.bottom
            Text {
                anchors.centerIn: parent
                text: "Mirava"
                font.pixelSize: 10
                opacity: 0.5
            }
        }
    }

    Dialog {
        id: dialog
        z: 10
    }

    ProgressBar {
        id: progressbar
        z: 10
        visible: false
    }
}
