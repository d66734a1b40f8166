import QtQuick 2.15
import Dialog 1.0

// Tells the user that closing the settings did not store them: refused, or never answered.
Dialog {
    property string title_text: qsTrId("settings.index.notsaved.title")
    property string message_text: qsTrId("settings.index.notsaved.message")
    property string unreachable_text: qsTrId("settings.index.notsaved.unreachable")
}
