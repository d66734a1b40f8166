import QtQuick 2.15
import FontAwesome 1.0
import Access 1.0

// The delegate of one promotional item: its form column and the delete mark.
Rectangle {
    id: item
    width: ListView.view ? ListView.view.width : 420
    height: 220 + (message ? messageText.height + 5 : 0)
    radius: 5
    border.color: "#c6c6c6"

    required property int index
    property var view: null
    property string message: ""
    property alias fields: fields
    property var data_i18n: ({
        "publicities.item.attachment": qsTrId("publicities.item.attachment"),
        "publicities.item.comment": qsTrId("publicities.item.comment"),
        "publicities.item.refused": qsTrId("publicities.item.refused")
    })

    Column {
        id: fields
        // Clear of the delete mark, which sits on the file field's label line.
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 5; rightMargin: 30 }
        height: 210
        spacing: 1
    }

    Text {
        id: messageText
        anchors { left: parent.left; right: parent.right; top: fields.bottom; leftMargin: 10; rightMargin: 10 }
        visible: item.message !== ""
        text: item.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: "#c0392b"
        font.pixelSize: 12
    }

    Text {
        objectName: "delete"
        anchors { top: parent.top; right: parent.right; topMargin: 2; rightMargin: 10 }
        font.family: FontAwesome.fontFamily
        font.pixelSize: 20
        color: "#848484"
        text: "\uf056"
        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            onClicked: if (item.view) item.view.destroy()
        }
        FocusButton {
            name: qsTrId("publicities.item.delete")
            onActivated: if (item.view) item.view.destroy()
        }
    }

    Component.onCompleted: {
        var list = ListView.view;
        var page = list ? list.page : null;
        var found = page ? page.itemview.getItemView(list.model.get(item.index).id) : null;
        if (!found)
            return;
        item.view = found;
        found.el = item;
        found.render();
    }
    Component.onDestruction: {
        if (item.view && item.view.el === item) {
            item.view.unrender();
            item.view.el = null;
        }
    }
}
