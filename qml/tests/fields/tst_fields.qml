import QtQuick 2.15
import QtTest 1.15
import "qrc:/window.js" as DOM
import "../common/mediafiles.js" as MediaFiles

// The form system: every field type built from its description and writing into the record
// it edits, and the file field's uploads checked at the reference server (whose upload
// limit is 1 000 000 bytes in this test).
TestCase {
    id: test
    name: "Fields"
    width: 430
    height: 900
    when: windowShown
    visible: true

    property var libs: ({})
    property var signedIn: null
    property var forms: []

    QtObject {
        id: bridge
        property var settings: ({})
        function getSetting(key) { return settings[key] === undefined ? "" : settings[key]; }
        function setSetting(key, value) { settings[key] = value; }
    }

    Column {
        id: column
        width: test.width
    }

    Rectangle {
        id: swatch
        width: 240
        height: 200
        y: test.height - height
        gradient: Gradient {
            GradientStop { position: 0; color: "#2c7be5" }
            GradientStop { position: 1; color: "#f6c343" }
        }
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.require(["underscore", "backbone", "jquery", "Fields/collections/Field_Record_Collection",
                            "Fields/models/Field_Attachment_Model", "App/models/Attachment_Record_Model",
                            "Fields/views/Field_Record_View"],
                           function (_, Backbone, $, Collection, Field_Attachment_Model, Attachment_Record_Model, Field_Record_View) {
            libs._ = _;
            libs.$ = $;
            libs.Backbone = Backbone;
            libs.Collection = Collection;
            libs.Field_Attachment_Model = Field_Attachment_Model;
            libs.Attachment_Record_Model = Attachment_Record_Model;
            libs.Field_Record_View = Field_Record_View;
            _.extend(DOM.document, Backbone.Events);
        });
        verify(libs.Collection, "the Fields module loads");
    }

    // Views go with their forms; their pages are deleted once the test function returns.
    function cleanup() {
        forms.forEach(function (form) { form.reset(); });
        forms = [];
        tryCompare(column.children, "length", 0, 3000, "the forms are gone");
    }

    function request(method, path, body) {
        var answer = { status: 0, body: null, text: "" };
        var xhr = new XMLHttpRequest();
        xhr.onreadystatechange = function () {
            if (xhr.readyState !== XMLHttpRequest.DONE)
                return;
            answer.text = xhr.responseText;
            try { answer.body = JSON.parse(xhr.responseText); } catch (e) { answer.body = null; }
            answer.status = xhr.status;
        };
        xhr.open(method, serverUrl + path);
        xhr.setRequestHeader("Accept", "application/json");
        xhr.setRequestHeader("X-Requested-With", "XMLHttpRequest");
        if (body !== undefined)
            xhr.setRequestHeader("Content-Type", "application/json");
        xhr.send(body === undefined ? undefined : JSON.stringify(body));
        tryVerify(function () { return answer.status !== 0; }, 10000, method + " " + path);
        return answer;
    }

    // The engine's network layer keeps the session cookie for the form helper's uploads.
    function signIn() {
        if (!signedIn) {
            var answer = request("POST", "/auth", { username: "viewer", password: "viewer" });
            compare(answer.status, 200);
            signedIn = answer.body;
        }
        return signedIn;
    }

    function serverAttachment(peerId) {
        return request("GET", "/attachment?name=image&res_model=res.partner&res_id=" + peerId);
    }

    // A real PNG file of `size` bytes (a 1×1 picture with padding), which the server accepts.
    function pngFile(size) {
        var stored = new DOM.File().write(MediaFiles.png(size), "");
        verify(stored.exists, "test file written");
        return stored.path;
    }

    // A real picture: the swatch, stored as a PNG file.
    function pictureFile() {
        var path = pngFile(MediaFiles.pngMinimum());
        grabImage(swatch).save(path);
        return path;
    }

    function newForm(parent, descriptions) {
        var form = new libs.Collection([], { column: column });
        descriptions.forEach(function (description) {
            form.add(description, { parent: parent });
        });
        forms.push(form);
        return form;
    }

    function pageOf(form, name) {
        var view = form.getView(form.getModel({ name: name }));
        verify(view && view.el, "a page for " + name);
        return view.el;
    }

    function test_form_round_trip() {
        var parent = new libs.Backbone.Model();
        var writes = {};
        parent.on("change", function () {
            libs._.each(parent.changedAttributes(), function (value, key) { writes[key] = (writes[key] || 0) + 1; });
        });
        var form = newForm(parent, [
            { name: "title", type: "text", value: "abc", "data-label": "channel title" },
            { name: "about", type: "textarea", value: "line one\nline two" },
            { name: "age", type: "number", value: "42" },
            { name: "mail", type: "email", value: "a.b@example.com" },
            { name: "category", type: "select", value: [7, "entertainment"],
              options: [{ id: 3, name: "<b>music</b>" }, { id: 7, name: "entertainment" }] },
            { name: "lang", type: "select", value: 9, options: [{ id: 3, name: "es" }, { id: 7, name: "en" }] },
            { name: "sound", type: "checkbox", value: true },
            { name: "distance", type: "slider", value: 500, from: 1, to: 12000 },
            { name: "secret", type: "password", value: "x" },
            { name: "photo", type: "picture" }
        ]);
        compare(libs._.size(form.views), 8, "types without a view are skipped");
        compare(column.children.length, 8);

        // What the form reports once it is built: the initial values, in their stored form.
        var expected = { title: "abc", about: "line one\nline two", age: "42", mail: "a.b@example.com",
                         category: 7, lang: 3, sound: true };
        libs._.each(expected, function (value, key) {
            tryVerify(function () { return parent.get(key) === value; }, 3000, key + " reported as " + value);
        });
        verify(!parent.has("distance"), "the slider reports moves only");
        verify(!parent.has("secret"));

        var title = pageOf(form, "title");
        compare(title.label, "channel title");
        compare(pageOf(form, "age").label, "age", "no text label: the name");
        compare(pageOf(form, "distance").valueText.text, "500.00 km");
        compare(pageOf(form, "category").combo.currentIndex, 1);
        compare(pageOf(form, "category").combo.model[0], "<b>music</b>", "option names stay text");

        // Quick typing reports the last text only.
        writes = {};
        title.line.input.text = "abcx";
        title.line.input.text = "abcd";
        tryCompare(parent.attributes, "title", "abcd", 3000);
        compare(writes.title, 1);

        var age = pageOf(form, "age").line.input;
        age.insert(age.length, "x");
        compare(age.text, "42", "digits only");
        age.text = "4x2";
        verify(!age.acceptableInput);
        age.text = "43";
        tryCompare(parent.attributes, "age", "43", 3000);

        var mail = pageOf(form, "mail").line.input;
        mail.text = "user@host";
        verify(!mail.acceptableInput, "a domain without a dot is refused");
        mail.text = "user@host.org";
        tryCompare(parent.attributes, "mail", "user@host.org", 3000);

        var about = pageOf(form, "about").input;
        about.text = "<i>new</i> text";
        tryCompare(parent.attributes, "about", "<i>new</i> text", 3000);

        var category = pageOf(form, "category").combo;
        category.currentIndex = 0;
        category.activated(0);
        compare(parent.get("category"), 3);

        pageOf(form, "sound").box.checked = false;
        compare(parent.get("sound"), false);

        var distance = pageOf(form, "distance");
        distance.slider.value = 1234.5678;
        distance.slider.moved();
        compare(parent.get("distance"), 1234.5678, "not rounded");
        compare(distance.valueText.text, "1234.57 km");

                form.reset();
        tryCompare(column.children, "length", 0, 2000, "a reset form takes its views away");
    }

    function test_field_without_parent() {
        var form = newForm(null, [{ name: "title", type: "text", value: "abc" }]);
        var field = form.getModel({ name: "title" });
        verify(field.save({ title: "x" }), "accepted without a parent");
        var answers = [];
        compare(form.getModel({ name: "nothing" }, function (error, found) { answers.push([error, found]); }), null);
        compare(answers, [[null, null]]);
        form.reset();
    }

    // A page that cannot be made is left out; the view stays usable and shows nothing.
    function test_view_without_page() {
        var Broken = libs.Field_Record_View.text.extend({ page: "qrc:/Fields/views/No_Such_View.qml" });
        var field = new (libs.Collection.prototype.model)({ name: "title" });
        var view = new Broken({ model: field });
        view.render(column);
        compare(view.el, null);
        compare(column.children.length, 0);
        view.show();
        view.hide();
        view.destroy();

        var form = newForm(null, [{ name: "title", type: "text" }]);
        var shown = form.getView(form.getModel({ name: "title" }));
        shown.hide();
        verify(!shown.el.visible);
        shown.show();
        verify(shown.el.visible);
    }

    function test_attachment_paths() {
        var attachment = new libs.Field_Attachment_Model({ url: "http://u", time: 77 });
        compare(attachment.path(), "images/item.png");
        compare(attachment.url(), "http://u/attachment");
        attachment.set("id", 5);
        compare(attachment.path(), "http://u/attachment/5?t=77");
    }

    function test_file_preview_data() {
        return [
            { tag: "picture", type: "image/png", kind: "image" },
            { tag: "video", type: "video/mp4", kind: "video" },
            { tag: "document", type: "application/pdf", kind: "name" }
        ];
    }

    function test_file_preview(data) {
        var form = newForm(null, [{ name: "media", type: "file", attachment: {} }]);
        var view = form.getView(form.getModel({ name: "media" }));
        view.update({ path: "/nowhere/<b>a file</b>", name: "<b>a file</b>", type: data.type });
        compare(view.el.previewKind, data.kind);
        compare(view.el.fileName, "<b>a file</b>");
        if (data.kind === "video") {
            verify(view.el.video.muted);
            compare(view.el.video.loops, -1);
        }
        form.reset();
    }

    // A server that takes requests and never answers (a stalled one): the lookup runs into
    // the request time limit, or the shown picture's download does; the field says so.
    function test_unanswering_server_is_said_on_the_field_data() {
        return [
            { tag: "the lookup", attachment: { res_model: "res.partner", res_id: 41, name: "image", url: silentUrl } },
            { tag: "the picture's download", attachment: {}, shown: "/attachment/9?t=1" }
        ];
    }

    function test_unanswering_server_is_said_on_the_field(data) {
        libs.$.ajaxSettings.timeout = 400;
        try {
            var form = newForm(null, [{ name: "image", type: "file", attachment: data.attachment }]);
            var view = form.getView(form.getModel({ name: "image" }));
            var page = view.el;
            compare(page.loadTimeout, 400, "the field knows the request time limit");
            compare(page.note.text, "", "nothing to say before the limit");
            if (data.shown)
                view.update({ path: silentUrl + data.shown, name: "image", type: "image/png" });
            tryCompare(page, "unreachable", true, 5000);
            compare(page.note.text, "fields.file.unreachable");
            verify(!page.uploading && !page.failed);

            // A picture that does arrive takes the word away.
            view.update({ path: pictureFile(), name: "mine.png", type: "image/png" });
            tryCompare(page.image, "status", Image.Ready, 5000);
            verify(!page.unreachable);
            compare(page.note.text, "");
        } finally {
            libs.$.ajaxSettings.timeout = 0;
        }
    }

    function fileForm(parent, peerId) {
        return newForm(parent, [{
            name: "image", type: "file", "data-label": "picture",
            "data-filter": "Image files (*.jpeg *.jpg *.png *.webp)",
            attachment: { res_model: "res.partner", res_id: peerId, name: "image", url: serverUrl }
        }]);
    }

    function uploadEvents(view) {
        var events = { progress: [], uploaded: 0, failed: 0 };
        view.on("progress", function (v, sent, total) { events.progress.push(sent / total); });
        view.on("uploaded", function () { events.uploaded++; });
        view.on("uploadFailed", function () { events.failed++; });
        return events;
    }

    function test_file_upload_and_failed_replacement() {
        var peer = signIn();
        request("DELETE", "/attachment?name=image&res_model=res.partner&res_id=" + peer.id);
        compare(serverAttachment(peer.id).status, 404, "no picture yet");
        var parent = new libs.Backbone.Model();
        var form = fileForm(parent, peer.id);
        var view = form.getView(form.getModel({ name: "image" }));
        var page = view.el;
        var lookup = { failed: false };
        view.attachment.on("error", function () { lookup.failed = true; });
        tryCompare(lookup, "failed", true, 5000, "nothing to show: the lookup fails");
        compare(page.previewKind, "", "and the preview stays empty");
        verify(!page.unreachable, "an answer without a picture is no unreachable server");
        compare(page.label, "picture");
        page.dialog.active = true;
        verify(page.dialog.item, "the file dialog loads");
        compare(page.dialog.item.nameFilters, ["Image files (*.jpeg *.jpg *.png *.webp)"]);
        // This test's home has no pictures folder: the dialog opens in the home itself.
        compare(String(page.dialog.item.folder), "file://" + homeFolder, "the dialog opens in a folder that exists");

        var path = pictureFile();
        var size = new DOM.File().read(path).size;
        verify(size > 0);
        var events = uploadEvents(view);
        view.change(path);
        verify(page.uploading);
        tryCompare(events, "uploaded", 1, 15000);
        compare(events.failed, 0);
        compare(page.progress, 1, "progress reaches 100 %");
        verify(!page.uploading);
        for (var i = 1; i < events.progress.length; ++i)
            verify(events.progress[i] >= events.progress[i - 1], "progress never goes back");
        compare(parent.get("image"), path, "the record hears the uploaded file");
        compare(page.previewKind, "image");
        tryCompare(page.image, "status", Image.Ready, 5000, "the picked picture shows");

        var stored = serverAttachment(peer.id);
        compare(stored.status, 200);
        compare(stored.body.file_size, size, "the whole file is at the server");
        compare(stored.body.mimetype, "image/png");
        compare(view.attachment.id, stored.body.id, "the stored answer is kept for the next replacement");

        // Over the server's limit: the upload fails and the stored file stays.
        view.change(pngFile(1500000));
        tryCompare(events, "failed", 1, 15000);
        compare(events.uploaded, 1);
        verify(!page.uploading);
        verify(page.failed);
        var kept = serverAttachment(peer.id);
        compare(kept.status, 200);
        compare(kept.body.id, stored.body.id, "the old file is kept");
        compare(kept.body.file_size, size);
        compare(view.attachment.id, stored.body.id);
        compare(parent.get("image"), path, "the record keeps the old file");
        compare(page.previewKind, "image", "the preview shows the old file again");

        // A new form finds the stored file.
        form.reset();
        var again = fileForm(parent, peer.id);
        var reopened = again.getView(again.getModel({ name: "image" }));
        tryCompare(reopened.el, "previewKind", "image", 5000);
        tryCompare(reopened.el.image, "status", Image.Ready, 5000, "the stored picture comes back from the server");
        verify(reopened.el.previewSource.indexOf("/attachment/" + stored.body.id + "?t=") > 0);
        again.reset();
    }

    function test_attachment_save_outcome_data() {
        return [
            { tag: "stored", own: true, file: 2000, url: "", outcome: "success" },
            { tag: "somebody else's record", own: false, file: 2000, url: "", outcome: "error" },
            { tag: "over the upload limit", own: true, file: 1200000, url: "", outcome: "error" },
            { tag: "no file part", own: true, file: 0, url: "", outcome: "error" },
            { tag: "not an http address", own: true, file: 2000, url: "ftp://127.0.0.1", outcome: "error" },
            { tag: "no server at the address", own: true, file: 2000, url: "http://127.0.0.1:1", outcome: "error" }
        ];
    }

    function test_attachment_save_outcome(data) {
        var peer = signIn();
        var base = data.url || serverUrl;
        var record = new libs.Attachment_Record_Model({
            name: "image", res_model: "res.partner", res_id: data.own ? peer.id : 7
        }, { appmodel: { url: function () { return base; } } });
        if (data.file > 0) {
            var file = new DOM.File();
            file.read(pngFile(data.file));
            record.set("datas", file);
        }
        var outcome = { success: 0, error: 0, events: 0 };
        record.on("error", function () { outcome.events++; });
        record.save(null, {
            success: function () { outcome.success++; },
            error: function () { outcome.error++; }
        });
        tryVerify(function () { return outcome.success + outcome.error > 0; }, 15000, "the save ends");
        compare(outcome[data.outcome], 1);
        compare(outcome.success + outcome.error, 1);
        if (data.outcome === "success") {
            verify(record.id > 0, "the stored answer is merged");
            compare(serverAttachment(peer.id).body.id, record.id);
        } else {
            compare(outcome.events, 1, "the record raises error");
        }
    }
}
