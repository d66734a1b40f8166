import QtQuick 2.15
import FontAwesome 1.0

// One text message of a chat. Author, text and date are other people's words: shown as
// they are, never as markup. The message view sets `mine`, `checks` and the date once;
// the rest follows by binding. A long text shows its beginning, with a way to read it all
// (laying out a whole long text at once would stall the interface).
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
    property alias readAll: readAll
    // The user wrote it: right of the centre, in green, with checks.
    property bool mine: false
    // The checks of the user's own message: 0 none, 1 received (grey), 2 viewed (blue).
    property int checks: 0
    // Where the item sits: right of the centre for the user's own.
    property real offset: mine ? 15 : -15
    // Characters of the text shown in the row; the rest is read in the chat's reader.
    readonly property int shownLength: 2000
    readonly property bool cut: chat_message_text.model.body.length > shownLength

    anchors.horizontalCenterOffset: offset

    // Read as author, text and time.
    Accessible.role: Accessible.ListItem
    Accessible.name: author.text + (author.text && bodyText.text ? ", " : "") + bodyText.text
                     + (date.text && (author.text || bodyText.text) ? ", " : "") + date.text
    Accessible.focusable: true

    Rectangle {
        id: background
        anchors.fill: parent
        color: chat_message_text.mine ? "#015c4b" : "#1f2c33"
        radius: 10
        opacity: 0.7
    }

    // Fixed places in the fixed width: a row is made for every message that comes into
    // sight, and each anchor or binding more is paid per row.
    Text {
        id: author
        x: 5
        y: 5
        width: 290
        height: 15
        text: chat_message_text.model.subject
        color: "#ffffff"
        font.pointSize: 10
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }

    Text {
        id: bodyText
        x: 5
        y: 25
        width: 290
        text: chat_message_text.cut ? chat_message_text.model.body.slice(0, chat_message_text.shownLength) + "\u2026"
                                    : chat_message_text.model.body
        color: "#e7e7e7"
        font.family: "Verdana"
        font.pixelSize: 12
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }

    // The bottom line: Read all, the date and the checks, 5 px above the bottom.
    Item {
        id: bottomLine
        y: chat_message_text.height - 17
        width: 300
        height: 12

        // Opens the whole text in the chat's reader.
        Text {
            id: readAll
            visible: chat_message_text.cut
            x: 5
            anchors.bottom: bottomLine.bottom
            text: chat_message_text.cut ? qsTrId("chat.core.readall") : ""
            color: "#53bdeb"
            font.pointSize: 10
            font.underline: true
            textFormat: Text.PlainText
            MouseArea {
                anchors.fill: readAll
                onClicked: if (chat_message_text.core) chat_message_text.core.read(chat_message_text.model.body)
            }
        }

        Text {
            id: date
            x: 155
            width: 120
            height: 12
            color: "#b7b7b7"
            font.pointSize: 10
            horizontalAlignment: Text.AlignRight
            textFormat: Text.PlainText
        }

        // Only the user's own messages have checks: the glyphs are set for those alone.
        Item {
            id: status
            x: 271
            width: 24
            height: 12
            visible: chat_message_text.mine && chat_message_text.checks > 0
            property alias icon1: icon1
            property alias icon2: icon2
            Text {
                id: icon1
                text: chat_message_text.mine ? "\uf00c" : ""
                color: chat_message_text.checks === 2 ? "#53bdeb" : "#929292"
                font.family: FontAwesome.fontFamily
                font.pointSize: 10
                textFormat: Text.PlainText
            }
            Text {
                id: icon2
                x: icon1.width + 1
                text: icon1.text
                color: icon1.color
                font.family: FontAwesome.fontFamily
                font.pointSize: 10
                textFormat: Text.PlainText
            }
        }
    }

    // The list's parent is the chat item, which makes and drops the row's view. The list
    // keeps rows that scroll out for the rows that come in: a row binds itself to the
    // view of its message when it is made or taken again, and lets it go when it is put
    // aside or destroyed.
    property var core: null
    property string boundId: ""

    function bindView() {
        if (cut)
            console.log("Chat_Message_Text: message " + model.id + " shown cut at " + shownLength + " of "
                        + model.body.length + " characters");
        core = ListView.view ? ListView.view.parent : null;
        boundId = String(model.id);
        view = core && core.itemViewFor ? core.itemViewFor(boundId) : null;
        if (view) {
            view.el = chat_message_text;
            view.render();
        }
    }

    function unbindView() {
        if (view && core && core.releaseItemView)
            core.releaseItemView(boundId, chat_message_text);
        else if (view)
            view.unbind(chat_message_text);
        view = null;
    }

    Component.onCompleted: bindView()
    ListView.onReused: bindView()
    ListView.onPooled: unbindView()
    Component.onDestruction: unbindView()
}
