import QtQuick 2.15
import QtQuick.Controls 2.15
import Access 1.0

// A drop-down of the field's options: shows each option's name, reports its id. The
// current choice is reported once the form is built, so a value that is not offered is
// replaced in the record by the choice shown.
Field_Frame {
    id: page
    property alias combo: combo
    property var options: []

    function render() {
        label = view.model.label();
        var value = view.model.get("value");
        if (Array.isArray(value)) {
            value = value[0];
            view.model.set("value", value);
        }
        var offered = view.model.get("options");
        var list = Array.isArray(offered) ? offered.filter(function (option) {
            return option !== null && typeof option === "object";
        }) : [];
        var position = 0;
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id === value)
                position = i;
        }
        page.options = list;
        combo.model = list.map(function (option) {
            return option.name === undefined || option.name === null ? "" : String(option.name);
        });
        if (list.length === 0)
            return;
        combo.currentIndex = position;
        report();
    }

    function report() {
        var option = page.options[combo.currentIndex];
        if (option)
            view.change(option.id);
    }

    ComboBox {
        id: combo
        anchors.fill: parent
        font.pixelSize: 12
        background: null
        onActivated: page.report()
        Accessible.name: page.label
        FocusFrame { spacing: -1 }
        delegate: ItemDelegate {
            width: combo.width
            highlighted: combo.highlightedIndex === index
            contentItem: Text {
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: 12
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
