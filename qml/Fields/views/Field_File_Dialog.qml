import QtQuick 2.15
import QtQuick.Dialogs 1.3
import Fields 1.0

// The file field's picker, loaded on the first tap: it opens in the user's pictures, or
// in the home folder where there is no pictures folder.
FileDialog {
    readonly property QtObject files: File {}
    selectMultiple: false
    folder: files.pictureFolder()
}
