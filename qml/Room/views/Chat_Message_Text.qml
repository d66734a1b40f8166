import QtQuick 2.15
import FontAwesome 1.0
import Access 1.0

// One text message of a chat. Author, text and date are other people's words: shown as
// they are, never as markup.
Item {
    id: chat_message_text
    width: 300
    height: bodyText.contentHeight + 40

    required property var model
    property var view: null
    property alias date: date
    property alias status: status
    property alias background: background
    property alias message: bodyText
    // Where the message view puts the item: right of the centre for the user's own.
    property real offset: 0

    anchors.horizontalCenterOffset: offset

    // Read as author, text and time.
    Accessible.role: Accessible.ListItem
    Accessible.name: [author.text, bodyText.text, date.text].filter(function (part) { return part !== ""; }).join(", ")
    Accessible.focusable: true

    FocusFrame {
        spacing: -2
        shown: chat_message_text.ListView.isCurrentItem && chat_message_text.ListView.view.activeFocus
    }

    Rectangle {
        id: background
        anchors.fill: parent
        color: "#1f2c33"
        radius: 10
        opacity: 0.7
    }

    Text {
        id: author
        height: 15
        anchors.top: parent.top
        anchors.topMargin: 5
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 5
        text: chat_message_text.model.subject
        color: "#ffffff"
        font.pointSize: 10
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Text {
        id: bodyText
        anchors.top: parent.top
        anchors.topMargin: 25
        anchors.left: parent.left
        anchors.leftMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 5
        text: chat_message_text.model.body
        color: "#e7e7e7"
        font.family: "Verdana"
        font.pixelSize: 12
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    Text {
        id: date
        width: 120
        height: 12
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 25
        color: "#b7b7b7"
        font.pointSize: 10
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
    }

    Row {
        id: status
        width: 24
        height: 12
        spacing: 1
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 5
        anchors.right: parent.right
        anchors.rightMargin: 5
        property alias icon1: icon1
        property alias icon2: icon2
        Text {
            id: icon1
            text: "\uf00c"
            color: "#b7b7b7"
            font.family: FontAwesome.fontFamily
            font.pointSize: 10
            visible: false
            textFormat: Text.PlainText
        }
        Text {
            id: icon2
            text: "\uf00c"
            color: "#b7b7b7"
            font.family: FontAwesome.fontFamily
            font.pointSize: 10
            visible: false
            textFormat: Text.PlainText
        }
    }

    // The list's parent is the chat item, which makes and drops the row's view.
    property var core: null

    Component.onCompleted: {
        core = ListView.view ? ListView.view.parent : null;
        view = core && core.itemViewFor ? core.itemViewFor(chat_message_text.model.id) : null;
        if (view) {
            view.el = chat_message_text;
            view.render();
        }
    }

    Component.onDestruction: {
        if (view && core && core.releaseItemView)
            core.releaseItemView(chat_message_text.model.id, chat_message_text);
        else if (view)
            view.unbind(chat_message_text);
    }
}
