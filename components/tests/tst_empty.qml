import QtQuick 2.15
import QtTest 1.15
import Empty 1.0
import FontAwesome 1.0

Item {
    id: page
    width: 430
    height: 500

    Empty {
        id: empty
        anchors.fill: parent
        visible: false
        color: "#00000000"
    }

    TestCase {
        name: "Empty"
        when: windowShown

        function init() {
            empty.visible = false
            empty.background.visible = true
        }

        function test_show() {
            empty.show({ icon: "\uf0c0", title: "No one into the channel", message: "<i>When someone enters</i>" })
            compare(empty.icon, "\uf0c0")
            compare(empty.title.text, "No one into the channel")
            compare(empty.message.text, "<i>When someone enters</i>")
            compare(empty.message.textFormat, Text.PlainText)
            compare(empty.title.textFormat, Text.PlainText)
            verify(!empty.visible)
            empty.visible = true
            verify(empty.visible)
            compare(empty.width, page.width)
        }

        function test_callersRestyle() {
            empty.visible = true
            empty.title.color = "#ffffff"
            empty.message.color = "#ffffff"
            empty.background.visible = false
            compare(String(empty.title.color), "#ffffff")
            verify(!empty.background.visible)
            verify(empty.title.visible)
            compare(String(empty.color), "#00000000")
        }

        function test_glyphUsesTheIconFont() {
            var found = false
            var kids = empty.children
            for (var i = 0; i < kids.length; ++i)
                for (var j = 0; j < kids[i].children.length; ++j)
                    if (kids[i].children[j].text === empty.icon && kids[i].children[j].font.family === FontAwesome.fontFamily)
                        found = true
            verify(found)
        }
    }
}
