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

        // Each row in a home of its own; HOME and the user's folder names are put back.
        function test_pictureFolder_data() {
            return [
                { tag: "no pictures folder", folders: [], userDirs: "", opens: "" },
                { tag: "Pictures", folders: ["Pictures"], userDirs: "", opens: "/Pictures" },
                { tag: "the user's own pictures folder", folders: ["Pictures", "Bilder"],
                  userDirs: 'XDG_PICTURES_DIR="$HOME/Bilder"\n', opens: "/Bilder" },
                { tag: "the user's pictures folder is gone", folders: ["Pictures"],
                  userDirs: 'XDG_PICTURES_DIR="$HOME/Fotos"\n', opens: "" },
            ]
        }
        function test_pictureFolder(row) {
            var saved = { HOME: helper.environment("HOME"), XDG_CONFIG_HOME: helper.environment("XDG_CONFIG_HOME") }
            var name = "home-" + row.tag.replace(/[^a-z]+/gi, "-")
            var home = helper.makeFolder(name)
            verify(home !== "")
            helper.makeFolder(name + "/.config")
            row.folders.forEach(function (folder) { verify(helper.makeFolder(name + "/" + folder) !== "") })
            if (row.userDirs)
                helper.writeTemp(name + "/.config/user-dirs.dirs", row.userDirs)
            helper.setEnvironment("HOME", home)
            helper.setEnvironment("XDG_CONFIG_HOME", home + "/.config")
            try {
                compare(file.pictureFolder().toString(), "file://" + home + row.opens)
            } finally {
                helper.setEnvironment("HOME", saved.HOME)
                helper.setEnvironment("XDG_CONFIG_HOME", saved.XDG_CONFIG_HOME)
            }
        }
    }
}
