// The view class of a message item for each message kind; only text is shown.
define(["Room/views/Chat_Message_Text_View"], function (Chat_Message_Text_View) {
    return {
        text: Chat_Message_Text_View
    };
});
