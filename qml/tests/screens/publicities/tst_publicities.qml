import QtQuick 2.15
import QtTest 1.15
import "qrc:/window.js" as DOM
import "../common"

// The user's own promotional items against the reference server (upload limit 1 000 000
// bytes): the first item at sign-in, uploads with their progress and their refusals, the
// close step, and removal, each checked at the server.
TestCase {
    id: test
    name: "Publicities"
    width: 430
    height: 700
    when: windowShown
    visible: true

    ScreenHarness { id: harness }

    function initTestCase() {
        verify(harness.setUp(test), "the root view loads");
    }

    function cleanup() {
        harness.tearDown();
    }

    function signedIn(username) {
        var appmodel = harness.start(username, username);
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 10000, username + " signs in");
        return appmodel;
    }

    function serverItems() {
        var answer = harness.request("GET", "/publicities");
        tryVerify(function () { return answer.status !== 0; }, 10000);
        compare(answer.status, 200);
        return answer.body;
    }

    function serverGet(path) {
        var answer = harness.request("GET", path);
        tryVerify(function () { return answer.status !== 0; }, 10000, path);
        return answer;
    }

    function media(id, owner) {
        return serverGet("/attachment?name=publicity." + id + "&res_model=res.partner&res_id=" + owner);
    }

    function delegateOf(module, id) {
        var list = module.page.list;
        var found = null;
        tryVerify(function () {
            for (var i = 0; i < list.contentItem.children.length; ++i) {
                var child = list.contentItem.children[i];
                if (child.view && child.view.model && child.view.model.id === id)
                    found = child;
            }
            return found !== null;
        }, 5000, "the item " + id + " is on the list");
        return found;
    }

    function fileViewOf(module, id) {
        var item = module.items[id];
        verify(item, "an item view for " + id);
        var field = item.fields.getModel({ name: "attachment" });
        return item.fields.getView(field);
    }

    function test_first_item_data() {
        return [
            { tag: "a user without items gets one", user: "viewer", created: true },
            { tag: "a user with items gets none", user: "streamer", created: false }
        ];
    }

    function test_first_item(data) {
        var before = null;
        var appmodel = signedIn(data.user);
        var module = appmodel.modules.publicities;
        verify(module, "opened at sign-in");
        verify(!module.inStack(), "and not shown");
        tryVerify(function () { return !module.page.progressbar.visible; }, 10000, "the items are loaded");
        if (data.created)
            tryCompare(module.publicities, "length", 1, 10000, "the first item is made");
        var items = serverItems();
        compare(items.length, module.publicities.length, "the list is the server's");
        if (!data.created) {
            compare(items.length, 2);
            return;
        }
        compare(items[0].comment, "Auto");
        compare(items[0].tags.length, 1);
        var tag = serverGet("/tags/" + items[0].tags[0]).body;
        compare(tag.name, appmodel.peers.getSupplier().get("name"), "the tag bears the user's name");
        verify(!module.page.empty.visible);
    }

    // One upload to 100 %, then what the server refuses: nothing stored, the file kept, a
    // message on the page. Then a second item, the close step, and the removals.
    function test_upload_close_and_delete() {
        var appmodel = signedIn("guest");
        var own = appmodel.peers.getSupplier().id;
        var module = appmodel.modules.publicities;
        tryCompare(module.publicities, "length", 1, 10000);
        module.show();
        compare(harness.stackView.currentItem, module.page);
        var first = module.publicities.first();
        var page = delegateOf(module, first.id);
        var fileView = fileViewOf(module, first.id);
        compare(fileView.el.nameFilters, ["Files (*.mp4 *.jpg *.png)"]);
        compare(fileView.el.label, page.data_i18n["publicities.item.attachment"]);
        var refusedText = page.data_i18n["publicities.item.refused"];

        var progress = [];
        var outcome = { uploaded: 0, failed: 0 };
        fileView.on("progress", function (v, sent, total) { progress.push(sent / total); });
        fileView.on("uploaded", function () { outcome.uploaded++; });
        fileView.on("uploadFailed", function () { outcome.failed++; });
        var clip = harness.mp4File(300000);
        fileView.change(clip);
        tryCompare(outcome, "uploaded", 1, 15000);
        compare(fileView.el.progress, 1, "progress reaches 100 %");
        verify(progress.length > 0, "the upload reports its progress");
        compare(progress[progress.length - 1], 1, "to the last byte");
        for (var p = 1; p < progress.length; ++p)
            verify(progress[p] >= progress[p - 1], "progress never goes back");
        var stored = media(first.id, own);
        compare(stored.status, 200);
        compare(stored.body.mimetype, "video/mp4");
        compare(stored.body.file_size, 300000);
        compare(first.get("attachment"), clip, "the record holds the picked file");
        compare(page.message, "");

        // What rooms play, as a program that signs in now reads it: the new item with its media.
        appmodel.publicities.fetch({ appmodel: appmodel });
        tryVerify(function () { return appmodel.publicities.get(first.id); }, 10000, "the item is among those to play");
        var played = { item: null };
        appmodel.publicities.get(first.id).load(function (item) { played.item = item; });
        tryVerify(function () { return played.item; }, 10000, "its media are downloaded");
        verify(String(played.item.source).indexOf("file:") === 0, played.item.source);
        compare(played.item.attachment.get("mimetype"), "video/mp4");
        compare(new DOM.File().read(String(played.item.source).replace(/^file:(\/\/)?/, "")).size, 300000);

        var vanished = harness.pngFile(100);
        var refused = [
            { what: "an empty file", path: harness.localFile([], 0), reason: "the file is empty" },
            { what: "a document", path: harness.localFile(harness.pdfHead, 2000), reason: "the file is not a picture or a video" },
            { what: "a file over the limit", path: harness.mp4File(1200000), reason: "the file is larger than the server accepts (1000000 bytes)" }
        ];
        refused.forEach(function (attempt, index) {
            fileView.change(attempt.path);
            tryCompare(outcome, "failed", index + 1, 15000, attempt.what + " is refused");
            compare(page.message, refusedText + ": " + attempt.reason, attempt.what);
            var kept = media(first.id, own);
            compare(kept.body.id, stored.body.id, attempt.what + ": the stored file stays");
            compare(kept.body.file_size, 300000);
            compare(first.get("attachment"), clip);
        });
        // A file that went away after it was picked.
        var gone = vanished + ".gone";
        fileView.change(gone);
        tryCompare(outcome, "failed", refused.length + 1, 5000, "a vanished file is refused");
        compare(page.message, refusedText + ": the chosen file cannot be read");
        compare(outcome.uploaded, 1);
        compare(serverItems().length, 1, "no record was added");

        // A second item; the close step stores its comment and gives the one with a file priority 1.
        module.plus();
        tryCompare(module.publicities, "length", 2, 10000);
        var second = module.publicities.last();
        var secondPage = delegateOf(module, second.id);
        var comment = module.items[second.id].fields.getView(module.items[second.id].fields.getModel({ name: "comment" }));
        comment.el.line.input.text = "Summer <b>clip</b>";
        tryCompare(second.attributes, "comment", "Summer <b>clip</b>", 3000);
        module.close();
        verify(!module.inStack(), "closing leaves the page");
        tryVerify(function () {
            var items = serverItems();
            return items.length === 2 && items[0].priority === 1 && items[1].comment === "Summer <b>clip</b>";
        }, 10000, "the close step reached the server");
        compare(serverItems()[1].priority, 0, "an item without a file keeps its priority");

        // Removal: the item goes at once, the server follows, and the media go with it.
        module.show();
        var deleteMark = null;
        for (var i = 0; i < secondPage.children.length; ++i)
            if (secondPage.children[i].objectName === "delete")
                deleteMark = secondPage.children[i];
        verify(deleteMark);
        tryCompare(harness.stackView, "busy", false, 5000, "the page has arrived");
        mouseClick(deleteMark);
        compare(module.publicities.length, 1, "the item leaves the list at once");
        tryVerify(function () { return serverItems().length === 1; }, 10000);
        module.items[first.id].destroy();
        compare(module.publicities.length, 0);
        compare(module.page.listmodel.count, 0);
        verify(module.page.empty.visible, "the empty state follows the count");
        tryVerify(function () { return serverItems().length === 0; }, 10000);
        compare(media(first.id, own).status, 404, "the media went with the item");
    }
}
