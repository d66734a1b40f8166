import QtQuick 2.15

// An editable address is reported like a text once it is a whole address.
Field_Frame {
    id: page
    property alias line: line

    function render() {
        label = view.model.label();
        line.disabled = view.model.get("data-disabled") === true;
        line.fill(view.model.get("value"));
    }

    Field_Line_Input {
        id: line
        name: page.label
        validator: RegularExpressionValidator { regularExpression: /^[\w.-]+@([\w-]+\.)+[\w-]{2,4}$/ }
        inputMethodHints: Qt.ImhEmailCharactersOnly
        onReport: function (text) { if (!disabled) page.view.change(text); }
    }
}
