import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import ProgressBar 1.0

Item {
    id: page
    width: 430
    height: 700

    MouseArea { id: below; anchors.fill: parent }
    SignalSpy { id: clicks; target: below; signalName: "clicked" }

    // Imported after the Controls, so this is the component, not the Controls bar.
    ProgressBar { id: bar; z: 10 }

    TestCase {
        name: "ProgressBar"
        when: windowShown

        function test_showAndHide() {
            verify(!bar.visible)
            bar.show({ message: "Loading <b>channels</b>" })
            verify(bar.visible)
            compare(bar.text, "Loading <b>channels</b>")
            compare(bar.width, page.width)
            compare(bar.height, page.height)
            bar.hide()
            verify(!bar.visible)
            bar.show({})
            verify(bar.visible)
            compare(bar.text, "")
            bar.hide()
        }

        function test_coversThePageWhileShown() {
            clicks.clear()
            bar.show({ message: "Wait" })
            mouseClick(page, 20, 20)
            compare(clicks.count, 0)
            bar.hide()
            mouseClick(page, 20, 20)
            compare(clicks.count, 1)
        }
    }
}
