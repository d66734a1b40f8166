import QtQuick 2.15
import Access 1.0

// One tag of the drop-down.
Item {
    id: home_tag_item
    property var tags: null
    property var view: null
    // The row of the list model (its roles by name, `id` first); given by the view.
    required property var model

    Component.onCompleted: {
        view = tags ? tags.getItemView(home_tag_item.model.id) : null;
        if (view) {
            view.el = home_tag_item;
            view.render();
        }
    }
    Component.onDestruction: if (view) view.release(home_tag_item)

    width: 300
    height: 22
    Accessible.role: Accessible.ListItem
    Accessible.name: String(home_tag_item.model.label || "")
    Accessible.focusable: true
    Accessible.onPressAction: if (home_tag_item.view) home_tag_item.view.select()

    Text {
        anchors.fill: parent
        anchors.leftMargin: 15
        anchors.rightMargin: 15
        verticalAlignment: Text.AlignVCenter
        text: home_tag_item.model.label
        textFormat: Text.PlainText
        color: "#808080"
        font.bold: true
        font.capitalization: Font.Capitalize
        elide: Text.ElideRight
    }

    MouseArea {
        anchors.fill: parent
        onClicked: if (home_tag_item.view) home_tag_item.view.select()
    }

    FocusFrame {
        spacing: -2
        shown: home_tag_item.ListView.isCurrentItem && home_tag_item.ListView.view.activeFocus
    }
}
