import QtQuick 2.15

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
        validator: RegularExpressionValidator { regularExpression: /^[0-9]+$/ }
        inputMethodHints: Qt.ImhDigitsOnly
        onReport: function (text) { page.view.change(text); }
    }
}
