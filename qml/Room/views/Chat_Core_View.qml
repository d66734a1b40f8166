import QtQuick 2.15
import QtQuick.Controls 2.15
import FontAwesome 1.0
import Access 1.0

// One chat: who is in it, its messages (the newest always in view) and the input.
Item {
    id: chat_core_view
    width: 430
    height: 480
    anchors.fill: parent

    property var view: null
    property alias chatbot: chatbot
    property alias info: info
    property alias chat_message_collection: chat_message_collection
    property alias messages: messages
    property alias textInput: textInput
    property alias sendButton: sendButton
    property var data_i18n: ({
        "chat.message.announce": qsTrId("chat.message.announce"),
        "chat.message.announce.private": qsTrId("chat.message.announce.private")
    })

    function render() {}

    // What the send mark does, for the keyboard: Ctrl+Enter in the input.
    function sendInput() {
        if (chat_core_view.view)
            chat_core_view.view.send(textInput.text);
        textInput.text = "";
    }

    // The item view of the row shown for message `id`, or null.
    function getItemView(id) {
        return view ? view.itemView(id) : null;
    }

    function itemViewFor(id) {
        return view ? view.itemViewFor(id) : null;
    }

    function releaseItemView(id, el) {
        if (view)
            view.releaseItemView(id, el);
    }

    // The whole of a long message, in pieces that the reader lays out as they scroll
    // into sight (one long text laid out at once would stall the interface).
    readonly property int readerPieceLength: 2000
    property alias reader: reader

    function read(text) {
        var pieces = [];
        var at = 0;
        while (at < text.length) {
            var end = Math.min(text.length, at + readerPieceLength);
            // A surrogate pair stays whole.
            var code = text.charCodeAt(end - 1);
            if (end < text.length && code >= 0xD800 && code <= 0xDBFF)
                --end;
            pieces.push(text.slice(at, end));
            at = end;
        }
        reader.pieces = pieces;
        reader.visible = true;
    }

    ListModel { id: chat_message_collection }

    Text {
        id: info
        height: 15
        anchors.top: chat_core_view.top
        anchors.left: chat_core_view.left
        anchors.leftMargin: 10
        anchors.right: chat_core_view.horizontalCenter
        color: "#ffffff"
        font.italic: true
        font.pointSize: 10
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: "Chatters: 0"
    }

    Text {
        anchors.top: chat_core_view.top
        anchors.horizontalCenter: chat_core_view.horizontalCenter
        text: "\uf141"
        color: "#ffffff"
        font.family: FontAwesome.fontFamily
        textFormat: Text.PlainText
    }

    Text {
        id: chatbot
        anchors.top: chat_core_view.top
        anchors.right: chat_core_view.right
        anchors.rightMargin: 10
        text: "\uf113"
        color: "#ffffff"
        visible: false
        font.family: FontAwesome.fontFamily
        textFormat: Text.PlainText
    }

    ListView {
        id: messages
        anchors.fill: chat_core_view
        anchors.topMargin: 15
        anchors.bottomMargin: 50
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 5
        clip: true
        model: chat_message_collection
        // A burst of messages makes and drops rows all the time: rows that scroll out are
        // kept for those that come in.
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        activeFocusOnTab: count > 0
        keyNavigationEnabled: true
        Accessible.role: Accessible.List
        Accessible.name: qsTrId("chat.core.messages")
        delegate: Chat_Message_Text {
            anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        }
        // Once per turn of the event loop, however many rows came in it: each positioning
        // lays the list out and makes rows, which a burst of messages would pay per row.
        onCountChanged: toNewestSoon()
        // A row that grows once its text is laid out (a long message) stays in view to
        // its end, unless the user has scrolled away from the end.
        property bool following: true
        onMovementEnded: following = atYEnd
        onContentHeightChanged: if (following) toNewestSoon()
        function toNewestSoon() {
            if (!toNewestTimer.running)
                toNewestTimer.start();
        }
        // The current row first: making a row current scrolls to its top, which for a
        // row taller than the list would hide its end.
        function toNewest() {
            following = true;
            currentIndex = count - 1;
            positionViewAtEnd();
        }
        // One focus ring for the list, on the current row: a ring in every row would be
        // made and laid out with each row.
        FocusFrame {
            parent: messages.currentItem
            spacing: -2
            shown: parent !== null && messages.activeFocus
        }
        Timer {
            id: toNewestTimer
            interval: 0
            onTriggered: messages.toNewest()
        }
    }

    // The reader of a long message, over the list until it is closed.
    Rectangle {
        id: reader
        z: 3
        visible: false
        anchors.fill: messages
        color: "#111b21"
        radius: 10
        property var pieces: []
        property alias closeButton: closeReader
        property alias pages: readerPages
        onVisibleChanged: if (!visible) pieces = []

        ListView {
            id: readerPages
            anchors.fill: reader
            anchors.margins: 8
            anchors.topMargin: 28
            clip: true
            model: reader.pieces.length
            boundsBehavior: Flickable.StopAtBounds
            delegate: Text {
                required property int index
                width: readerPages.width
                text: reader.pieces[index] || ""
                color: "#e7e7e7"
                font.family: "Verdana"
                font.pixelSize: 12
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }

        Text {
            id: closeReader
            width: 24
            height: 24
            anchors.top: reader.top
            anchors.right: reader.right
            anchors.margins: 2
            text: "\uf00d"
            color: "#ffffff"
            font.family: FontAwesome.fontFamily
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            MouseArea {
                anchors.fill: closeReader
                onClicked: reader.visible = false
            }
        }
    }

    Item {
        id: footer
        z: 2
        height: 32
        anchors.bottom: chat_core_view.bottom
        anchors.bottomMargin: 5
        anchors.left: chat_core_view.left
        anchors.leftMargin: 10
        anchors.right: chat_core_view.right
        anchors.rightMargin: 5

        Rectangle {
            anchors.fill: footer
            anchors.rightMargin: 40
            color: "#000000"
            radius: 15
            opacity: 0.5
            border.width: 1
            border.color: "#ffffff"
        }

        TextArea {
            id: textInput
            anchors.left: footer.left
            anchors.leftMargin: 8
            anchors.right: footer.right
            anchors.rightMargin: 48
            anchors.verticalCenter: footer.verticalCenter
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            placeholderText: "Message"
            placeholderTextColor: "#b7b7b7"
            color: "#ffffff"
            background: null
            Accessible.name: qsTrId("chat.core.input")
            // Enter is a new line; Ctrl+Enter sends. Tab leaves the input instead of
            // writing a tab, so the keyboard can get out of it.
            Keys.onReturnPressed: function (event) { textInput.sendOnControl(event); }
            Keys.onEnterPressed: function (event) { textInput.sendOnControl(event); }
            Keys.onTabPressed: textInput.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: textInput.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            function sendOnControl(event) {
                if (event.modifiers & Qt.ControlModifier)
                    chat_core_view.sendInput();
                else
                    event.accepted = false;
            }
            FocusFrame { spacing: 4 }
        }

        Text {
            id: sendButton
            width: 32
            height: 32
            anchors.right: footer.right
            text: "\uf1d8"
            color: "#ffffff"
            font.family: FontAwesome.fontFamily
            font.pixelSize: 18
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            MouseArea {
                anchors.fill: sendButton
                onClicked: {
                    if (chat_core_view.view)
                        chat_core_view.view.send(textInput.text);
                    textInput.text = "";
                }
            }
            FocusButton {
                objectName: "send-button"
                name: qsTrId("chat.core.send")
                frame.spacing: -2
                onActivated: chat_core_view.sendInput()
            }
        }
    }
}
