import QtQuick 2.15
import QtQuick.Controls 2.15
import QtMultimedia 5.15

// A file on the server: a 120 × 100 preview (picture, muted looping video or the file's
// name), a tap to pick another file, and the upload's progress and outcome.
Field_Frame {
    id: page
    height: 140
    capitalize: false

    property string previewKind: ""   // "image", "video", "name" or "" (nothing yet)
    property string previewSource: ""
    property string fileName: ""
    property bool uploading: false
    property real progress: 0          // 0..1; indeterminate until the first report
    property bool progressKnown: false
    property bool failed: false
    property var nameFilters: []
    property alias dialog: dialog

    function render() {}

    Item {
        id: preview
        width: 120
        height: 100
        anchors.centerIn: parent

        Image {
            anchors.fill: parent
            visible: page.previewKind === "image"
            source: visible ? page.previewSource : ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }

        Video {
            anchors.fill: parent
            visible: page.previewKind === "video"
            source: visible ? page.previewSource : ""
            muted: true
            autoPlay: true
            loops: MediaPlayer.Infinite
            fillMode: VideoOutput.PreserveAspectCrop
        }

        Text {
            anchors.fill: parent
            visible: page.previewKind === "name"
            text: page.fileName
            textFormat: Text.PlainText
            font.bold: true
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }

        MouseArea {
            anchors.fill: parent
            enabled: !page.uploading
            onClicked: page.pick()
        }
    }

    ProgressBar {
        id: progressBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 4 }
        visible: page.uploading
        indeterminate: !page.progressKnown
        value: page.progress
    }

    Text {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 4 }
        visible: page.failed && !page.uploading
        text: qsTr("The file could not be uploaded")
        textFormat: Text.PlainText
        color: "#c0392b"
        font.pixelSize: 11
        horizontalAlignment: Text.AlignHCenter
    }

    function pick() {
        dialog.active = true;
        if (dialog.item)
            dialog.item.open();
        else
            console.log("Field_Record_View.file.pick: Error: the file dialog is not available");
    }

    Loader {
        id: dialog
        active: false
        source: "Field_File_Dialog.qml"
        onLoaded: item.nameFilters = Qt.binding(function () { return page.nameFilters; })
    }

    Connections {
        target: dialog.item
        ignoreUnknownSignals: true
        function onAccepted() { page.view.change(dialog.item.fileUrl.toString()); }
    }
}
