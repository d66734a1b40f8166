import QtQuick 2.15
import QtTest 1.15
import FontAwesome 1.0

Item {
    Text { id: wifi; font.family: FontAwesome.fontFamily; text: "\uf1eb"; font.pixelSize: 20 }

    TestCase {
        name: "FontAwesome"

        function test_ownCopyIsLoaded() {
            // The system has the same font installed; only an application font
            // loaded from our resources has an id and a family under it.
            verify(FontAwesome.fontId >= 0)
            compare(FontAwesome.source, "qrc:/FontAwesome/fontawesome-webfont.ttf")
            compare(helper.applicationFontFamilies(FontAwesome.fontId), [FontAwesome.fontFamily])
            compare(FontAwesome.fontFamily, "FontAwesome")
            compare(helper.sha256(":/FontAwesome/fontawesome-webfont.ttf"),
                    helper.sha256("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"))
        }

        function test_textsUseTheFamily() {
            compare(wifi.font.family, FontAwesome.fontFamily)
            verify(wifi.implicitWidth > 0)
        }
    }
}
