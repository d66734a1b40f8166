import QtQuick 2.15
import QtTest 1.15
import Fields 1.0

Item {
    File { id: file }

    TestCase {
        name: "File"

        readonly property string uuidName: "^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"

        function pngBytes() {
            return new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d, 0x49, 0x48, 0x44, 0x52]).buffer
        }

        function test_writeWithoutUrlPicksACacheFile_data() {
            return [
                { tag: "empty url", url: "" },
                { tag: "server address", url: "https://server.example/attachment/../../.bashrc" },
                { tag: "relative path", url: "../../.profile" },
            ]
        }
        function test_writeWithoutUrlPicksACacheFile(row) {
            var first = file.write(pngBytes(), row.url)
            var second = file.write(pngBytes(), row.url)
            verify(first.path.indexOf(helper.cacheLocation + "/") === 0, first.path)
            verify(first.path.indexOf("..") < 0)
            verify(new RegExp(uuidName + "\\.png$").test(first.name), first.name)
            verify(first.path !== second.path)
            compare(first.type, "image/png")
            compare(first.size, 16)
            compare(helper.readHex(first.path), "89504e470d0a1a0a0000000d49484452")
        }

        function test_writeToAChosenLocalFile() {
            var target = "file://" + helper.tempDir + "/picked.txt"
            var info = file.write("plain words", target)
            compare(info.path, helper.tempDir + "/picked.txt")
            compare(info.name, "picked.txt")
            compare(helper.readHex(info.path), "706c61696e20776f726473")
        }

        function test_read_data() {
            var txt = helper.writeTemp("notes.txt", "hello")
            return [
                { tag: "file url", url: "file://" + txt, path: txt, name: "notes.txt", type: "text/plain", size: 5, exists: true },
                { tag: "plain path", url: txt, path: txt, name: "notes.txt", type: "text/plain", size: 5, exists: true },
                { tag: "missing video", url: "file:///nonexistent/clip.mp4", path: "/nonexistent/clip.mp4", name: "clip.mp4", type: "video/mp4", size: 0, exists: false },
            ]
        }
        function test_read(row) {
            var info = file.read(row.url)
            compare(info.path, row.path)
            compare(info.name, row.name)
            compare(info.type, row.type)
            compare(info.size, row.size)
            compare(info.exists, row.exists)
        }
    }
}
