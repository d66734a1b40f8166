import QtQuick 2.15
import Access 1.0

// The phone form over the sign-in page: the notices, the fields of the current step and
// the button that goes on.
Rectangle {
    id: form
    anchors.fill: parent
    visible: false
    color: "#ffffff"
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("auth.phone.screen")
    // The form takes the keyboard while it shows; Escape closes it as its "X" does.
    onVisibleChanged: if (visible) form.forceActiveFocus()
    Keys.onEscapePressed: if (form.view) form.view.hide()

    property var view: null
    property string buttonText: ""
    property alias fields: fields
    property alias button: button
    property var data_i18n: ({
        "auth.phone.field.label.country_code": qsTrId("auth.phone.field.label.country_code"),
        "auth.phone.field.label.phone": qsTrId("auth.phone.field.label.phone"),
        "auth.phone.field.label.verification_code": qsTrId("auth.phone.field.label.verification_code"),
        "auth.phone.button.step1": qsTrId("auth.phone.button.step1"),
        "auth.phone.button.step2": qsTrId("auth.phone.button.step2")
    })

    // The sign-in page behind must not take the clicks.
    MouseArea { anchors.fill: parent }

    Item {
        id: header
        width: parent.width
        height: 50
        Text {
            objectName: "close"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            color: "#848484"
            font.pixelSize: 20
            text: "X"
            MouseArea { anchors.fill: parent; anchors.margins: -6; onClicked: form.view.hide() }
            FocusButton { name: qsTrId("app.access.close"); onActivated: form.view.hide() }
        }
        Text {
            anchors.centerIn: parent
            font.family: "Arial"
            font.pointSize: 12
            font.bold: true
            text: qsTrId("auth.phone.title")
        }
    }

    Item {
        id: body
        anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 50; margins: 10 }
        height: form.height / 2 - 50

        Text {
            anchors { left: parent.left; right: parent.right; top: parent.top }
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "#3f3f3f"
            font.italic: true
            font.pixelSize: 11
            text: qsTrId("auth.phone.message1")
        }
        Column {
            id: fields
            anchors { left: parent.left; right: parent.right; top: parent.top; topMargin: 80 }
            spacing: 1
        }
        Text {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: "#3f3f3f"
            font.italic: true
            font.pixelSize: 11
            text: qsTrId("auth.phone.message2")
        }
    }

    Rectangle {
        id: button
        objectName: "submit"
        width: 200
        height: 40
        radius: 20
        color: "#000000"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 50
        Text {
            anchors.centerIn: parent
            color: "#ffffff"
            font.bold: true
            font.pointSize: 11
            text: form.buttonText
        }
        MouseArea { anchors.fill: parent; onClicked: form.view.submit() }
        FocusButton { name: form.buttonText; onActivated: form.view.submit() }
    }
}
