import QtQuick 2.15
import QtQuick.Dialogs 1.3

// The file field's picker, loaded on the first tap: it opens in the user's pictures.
FileDialog {
    selectMultiple: false
    folder: shortcuts.pictures
}
