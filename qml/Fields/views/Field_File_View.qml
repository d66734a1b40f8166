import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import Access 1.0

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
    // The server did not answer the lookup, or the shown file's download, in time.
    property bool unreachable: false
    // The request time limit in ms (0: none); a server file that takes longer is said.
    property int loadTimeout: 0
    property var nameFilters: []
    property alias dialog: dialog
    property alias image: previewImage
    property alias video: previewVideo.item

    function render() {}

    Item {
        id: preview
        width: 120
        height: 100
        anchors.centerIn: parent

        Image {
            id: previewImage
            anchors.fill: parent
            visible: page.previewKind === "image"
            source: visible ? page.previewSource : ""
            fillMode: Image.PreserveAspectFit
            // The stored file may be any size: decoded at the preview's.
            sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
            asynchronous: true
            // A download has no time limit of its own: a stalled server would leave the
            // box blank without a word. One that arrives late still shows.
            onStatusChanged: if (status === Image.Ready) page.unreachable = false
        }

        Timer {
            interval: page.loadTimeout
            running: page.loadTimeout > 0 && previewImage.visible && previewImage.status === Image.Loading
                     && /^https?:/i.test(page.previewSource)
            onTriggered: page.unreachable = true
        }

        Loader {
            id: previewVideo
            anchors.fill: parent
            active: page.previewKind === "video"
            source: "Field_File_Video.qml"
            onLoaded: item.source = Qt.binding(function () { return page.previewSource; })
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
        FocusButton {
            name: page.label ? qsTrId("fields.file.pick") + ": " + page.label : qsTrId("fields.file.pick")
            enabled: !page.uploading
            onActivated: page.pick()
        }
    }

    // The upload's state on the label line, its progress along the bottom of the box.
    note.text: page.uploading ? qsTrId("fields.file.uploading") + (page.progressKnown ? " " + Math.round(page.progress * 100) + " %" : "")
                              : page.failed ? qsTrId("fields.file.failed")
                              : page.unreachable ? qsTrId("fields.file.unreachable") : ""
    note.color: (page.failed || page.unreachable) && !page.uploading ? "#c0392b" : "#808080"

    ProgressBar {
        id: progressBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 2 }
        height: 4
        visible: page.uploading
        indeterminate: !page.progressKnown
        value: page.progress
        background: null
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
