import QtQuick 2.15
import QtTest 1.15
import SwipeArea 1.0

Item {
    id: page
    width: 400
    height: 400

    SwipeArea { id: area }
    SignalSpy { id: spy; target: area; signalName: "swipe" }

    TestCase {
        name: "SwipeArea"
        when: windowShown

        function test_fillsParent() {
            compare(area.width, page.width)
            compare(area.height, page.height)
        }

        function test_direction_data() {
            return [
                { tag: "left", dx: -150, dy: 10, expected: "left" },
                { tag: "right", dx: 150, dy: -20, expected: "right" },
                { tag: "up", dx: 15, dy: -150, expected: "up" },
                { tag: "down", dx: -25, dy: 150, expected: "down" },
                { tag: "diagonal, mostly down", dx: 60, dy: 90, expected: "down" },
                { tag: "tap", dx: 5, dy: -4, expected: "" },
            ]
        }
        function test_direction(row) {
            spy.clear()
            var x = 200, y = 200
            mousePress(area, x, y)
            mouseMove(area, x + row.dx / 2, y + row.dy / 2, -1, Qt.LeftButton)
            mouseMove(area, x + row.dx, y + row.dy, -1, Qt.LeftButton)
            mouseRelease(area, x + row.dx, y + row.dy)
            if (row.expected === "") {
                compare(spy.count, 0)
            } else {
                compare(spy.count, 1)
                compare(spy.signalArguments[0][0], row.expected)
            }
        }
    }
}
