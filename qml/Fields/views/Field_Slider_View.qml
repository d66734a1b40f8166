import QtQuick 2.15
import QtQuick.Controls 2.15
import Access 1.0

// A distance: the value with two decimals on the label line, the unrounded value reported
// at every move by the user.
Field_Frame {
    id: page
    property alias slider: slider
    readonly property Item valueText: note

    function render() {
        label = view.model.label();
        var from = Number(view.model.get("from"));
        var to = Number(view.model.get("to"));
        // The range comes first, so a value beyond the initial range is not clamped.
        if (isFinite(from))
            slider.from = from;
        if (isFinite(to))
            slider.to = to;
        var value = Number(view.model.get("value"));
        if (isFinite(value))
            slider.value = value;
        showValue();
    }

    function showValue() {
        valueText.text = slider.value.toFixed(2) + " km";
    }

    Slider {
        id: slider
        anchors.fill: parent
        from: 1
        to: 12000
        Accessible.name: page.label
        FocusFrame { spacing: -1 }
        onMoved: {
            page.showValue();
            page.view.change(value);
        }
    }
}
