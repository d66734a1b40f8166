import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import Dialog 1.0

Item {
    id: page
    width: 430
    height: 700

    // Imported after the Controls, so this is the component.
    Dialog { id: dialog }
    SignalSpy { id: closed; target: dialog; signalName: "closed" }

    TestCase {
        name: "Dialog"
        when: windowShown

        function test_showUntilClosed() {
            closed.clear()
            verify(!dialog.visible)
            dialog.show({ title: "Error", message: "<a href='x'>Server</a> unavailable" })
            verify(dialog.visible)
            compare(dialog.title, "Error")
            compare(dialog.message, "<a href='x'>Server</a> unavailable")
            // Time and taps beside the box do not close it.
            wait(100)
            mouseClick(page, 5, 5)
            verify(dialog.visible)
            var ok = findChild(dialog, "okButton")
            verify(ok)
            mouseClick(ok)
            verify(!dialog.visible)
            compare(closed.count, 1)
        }

        function test_showAgainReplacesTexts() {
            dialog.show({ title: "One", message: "first" })
            dialog.show({ title: "Two" })
            compare(dialog.title, "Two")
            compare(dialog.message, "")
            keyClick(Qt.Key_Escape)
            verify(!dialog.visible)
        }
    }
}
