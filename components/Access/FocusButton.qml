import QtQuick 2.15

// Makes the item it is put in a button for the keyboard and for screen readers: one Tab
// stop in reading order, a focus ring while it has the focus, `activated` on Space, Enter
// or Return and on a screen reader's press, and an accessible role and name. The item's
// own MouseArea keeps the mouse: this one takes no mouse input, so clicks go through.
Item {
    id: button
    // What a screen reader says; in the interface's language.
    property string name: ""
    property string description: ""
    property int role: Accessible.Button
    // A button that shows but does nothing stays out of the Tab order and the tree.
    property bool acts: true
    property alias frame: frame
    // In a column of entries (the drawer's), Up and Down move to the entry before or after.
    property bool arrowKeys: false

    signal activated()

    function press() {
        if (button.acts && button.enabled)
            button.activated();
    }

    anchors.fill: parent
    activeFocusOnTab: acts && enabled && visible

    Accessible.role: button.role
    Accessible.name: button.name
    Accessible.description: button.description
    Accessible.focusable: button.acts
    Accessible.ignored: !button.acts
    Accessible.onPressAction: button.press()

    Keys.onSpacePressed: function (event) { if (!event.isAutoRepeat) button.press(); }
    Keys.onReturnPressed: button.press()
    Keys.onEnterPressed: button.press()
    Keys.onUpPressed: function (event) { event.accepted = button.arrowKeys && button.step(false); }
    Keys.onDownPressed: function (event) { event.accepted = button.arrowKeys && button.step(true); }

    function step(forward) {
        var next = button.nextItemInFocusChain(forward);
        if (!next || next === button)
            return false;
        next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
        return true;
    }

    FocusFrame {
        id: frame
    }
}
