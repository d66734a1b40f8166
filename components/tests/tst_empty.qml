import QtQuick 2.15
import QtTest 1.15
import Empty 1.0
import FontAwesome 1.0

Item {
    id: page
    width: 430
    height: 500

    Rectangle {
        id: backdrop
        anchors.fill: parent
        color: "#204080"
    }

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
            verify(!empty.visible, "show() fills the texts; the caller decides when it is seen")
            compare(empty.width, page.width)
        }

        // What the room does: a transparent placeholder without its card over the video.
        // The page behind must show through where the card would be, the title stays drawn.
        function test_callersRestyle() {
            empty.show({ icon: "", title: "WWWWWWWW", message: "" })
            empty.visible = true
            var atCard = { x: 30, y: Math.round(page.height / 2) }
            waitForRendering(page)
            var card = grabImage(page)
            compare([card.red(atCard.x, atCard.y), card.green(atCard.x, atCard.y), card.blue(atCard.x, atCard.y)],
                    [0xf7, 0xf7, 0xf7], "the card is drawn by default")

            empty.background.visible = false
            empty.title.color = "#ffffff"
            waitForRendering(page)
            var bare = grabImage(page)
            compare([bare.red(atCard.x, atCard.y), bare.green(atCard.x, atCard.y), bare.blue(atCard.x, atCard.y)],
                    [0x20, 0x40, 0x80], "the page shows through without the card")
            var title = empty.title.mapToItem(page, empty.title.width / 2, empty.title.height / 2)
            var whitePixels = 0
            for (var dx = -40; dx <= 40; ++dx)
                if (bare.red(title.x + dx, title.y) > 0xe0 && bare.blue(title.x + dx, title.y) > 0xe0)
                    ++whitePixels
            verify(whitePixels > 0, "the title is drawn in the caller's colour")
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
