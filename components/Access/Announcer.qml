import QtQuick 2.15

// A live region for screen readers: `say(text)` raises one name-change event on the
// accessibility bus carrying the text (AT-SPI "object:property-change:accessible-name"),
// which screen readers speak for a live notification. Nothing is drawn.
Item {
    id: announcer
    // What was said last.
    readonly property string text: announcer.spoken
    property string spoken: ""
    // The bus hears a name only when it changes: the same words twice in a row get a
    // zero-width space at the end every other time, which screen readers do not speak.
    property bool flip: false

    function say(words) {
        var text = String(words === undefined || words === null ? "" : words).trim();
        if (text === "")
            return;
        if (text === announcer.spoken.replace(/\u200b$/, "")) {
            announcer.flip = !announcer.flip;
            if (announcer.flip)
                text += "\u200b";
        } else {
            announcer.flip = false;
        }
        announcer.spoken = text;
    }

    width: 1
    height: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: announcer.spoken
}
