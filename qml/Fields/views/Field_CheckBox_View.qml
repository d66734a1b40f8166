import QtQuick 2.15
import QtQuick.Controls 2.15
import Access 1.0

Field_Frame {
    id: page
    property alias box: box

    function render() {
        label = view.model.label();
        var value = view.model.get("value");
        box.checked = value === true || value === "true" || value === 1;
    }

    CheckBox {
        id: box
        anchors.centerIn: parent
        Accessible.name: page.label
        FocusFrame {}
        onCheckedChanged: if (page.view) page.view.change(checked)
    }
}
