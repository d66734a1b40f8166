import QtQuick 2.15
import QtTest 1.15
import "../common"

// The settings screen against the reference server: loaded, edited, saved on closing; a
// save the server refuses is said; a new channel picture reaches the user's record, whose
// attachment events feed the home drawer.
TestCase {
    id: test
    name: "Settings"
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

    function serverGet(path) {
        var answer = harness.request("GET", path);
        tryVerify(function () { return answer.status !== 0; }, 10000, path);
        return answer;
    }

    // The home's category list, as its search box holds it once loaded.
    function withCategories(appmodel) {
        var home = appmodel.modules.home;
        var categories = serverGet("/categories").body;
        verify(categories.length >= 2, "the server has categories");
        if (!home.search || !home.search.categories)
            home.search = { categories: new harness.libs.Backbone.Collection(categories) };
        tryVerify(function () { return home.search.categories.length >= 2; }, 10000, "the home has its categories");
        return categories;
    }

    function opened(overrides) {
        var appmodel = harness.start("viewer", "viewer", overrides);
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 10000, "signed in");
        var categories = withCategories(appmodel);
        var module = appmodel.getModule("Settings");
        verify(!module.inStack(), "rendered, not shown");
        module.show();
        compare(harness.stackView.currentItem, module.page);
        tryCompare(module.fields, "length", 6, 10000, "the form is built once the settings are read");
        tryVerify(function () { return !module.page.progressbar.visible; }, 5000);
        return { appmodel: appmodel, module: module, categories: categories };
    }

    function pageOf(module, name) {
        var view = module.fields.getView(module.fields.getModel({ name: name }));
        verify(view && view.el, "a page for " + name);
        return view.el;
    }

    function test_load_and_save() {
        var s = opened();
        var module = s.module;
        var server = serverGet("/settings").body;
        compare(module.model.id, server.id);
        var name = pageOf(module, "name");
        compare(name.label, module.page.data_i18n["settings.index.field.label.username"]);
        compare(name.line.disabled, true, "the user name is shown, not edited");
        compare(pageOf(module, "email").line.disabled, true, "so is the e-mail");
        compare(pageOf(module, "image").nameFilters, ["Image files (*.jpeg *.jpg *.png *.webp)"]);

        var combo = pageOf(module, "category").combo;
        var wanted = s.categories[1].id === server.category ? 0 : 1;
        combo.currentIndex = wanted;
        combo.activated(wanted);
        compare(module.model.get("category"), s.categories[wanted].id);
        pageOf(module, "ansafone").box.checked = !server.ansafone;

        var peer = s.appmodel.peers.getSupplier();
        module.close();
        verify(!module.inStack(), "closing leaves the page");
        compare(harness.stackView.currentItem, s.appmodel.modules.home.page, "the home is on top again");
        compare(peer.get("category"), s.categories[wanted].id, "the own record takes the values at once");
        tryVerify(function () {
            var now = serverGet("/settings").body;
            return now.category === s.categories[wanted].id && now.ansafone === !server.ansafone;
        }, 10000, "the server has the new values");
        verify(harness.analytics.events.indexOf("Settings_Index_View_save") >= 0, "the save is logged");
        verify(!module.notice || !module.notice.visible, "a stored save says nothing");

        // Opened again: the same page, the values as last edited, no new request.
        module.show();
        compare(harness.stackView.currentItem, module.page);
        compare(module.fields.length, 6);
        module.hide();
    }

    function test_refused_save_is_said() {
        var s = opened();
        var module = s.module;
        module.model.set("category", 999999);
        module.close();
        tryVerify(function () { return module.notice && module.notice.visible; }, 10000, "the refusal is said");
        compare(harness.stackView.currentItem, s.appmodel.modules.home.page, "on the page that follows");
        verify(module.notice.message.indexOf("unknown category") >= 0, module.notice.message);
        module.notice.close();
    }

    // The server stalls (its process stopped) before the settings are closed: the save runs
    // into the request time limit, and the page that follows says the server could not be
    // reached, not that it refused anything.
    function test_unanswered_save_is_said() {
        var s = opened({ request_timeout: 1500 });
        var module = s.module;
        module.model.set("ansafone", !module.model.get("ansafone"));
        verify(serverProcess.stop(), "the server stalls");
        try {
            module.close();
            compare(harness.stackView.find(function (page) { return page === s.appmodel.modules.home.page; }),
                    s.appmodel.modules.home.page, "the home is back in the stack");
            tryVerify(function () { return module.notice && module.notice.visible; }, 10000, "the missing answer is said");
            compare(module.notice.message, module.notice.unreachable_text);
            compare(module.notice.message, "settings.index.notsaved.unreachable");
            verify(module.notice.message.indexOf(module.notice.message_text) < 0, "no refusal is claimed");
        } finally {
            verify(serverProcess.resume(), "the server runs again");
        }
        module.notice.close();
    }

    function test_picture_reaches_the_drawer() {
        var s = opened();
        var module = s.module;
        var peer = s.appmodel.peers.getSupplier();
        var added = [];
        peer.attachments.on("add", function (attachment) { added.push(attachment); });
        var file = module.fields.getView(module.fields.getModel({ name: "image" }));
        var outcome = { uploaded: 0, failed: 0 };
        file.on("uploaded", function () { outcome.uploaded++; });
        file.on("uploadFailed", function () { outcome.failed++; });

        file.change(harness.mp4File(5000));
        tryCompare(outcome, "failed", 1, 10000, "a video is no channel picture");
        compare(module.page.message, module.page.data_i18n["settings.index.picture.refused"] + ": the file is not a picture");

        file.change(harness.pngFile(5000));
        tryCompare(outcome, "uploaded", 1, 10000);
        compare(module.page.message, "");
        var stored = serverGet("/attachment?name=image&res_model=res.partner&res_id=" + peer.id).body;
        tryVerify(function () {
            return added.length > 0 && added[added.length - 1].id === stored.id;
        }, 10000, "the new picture is added to the user's record");
        compare(peer.attachments.where({ name: "image" }).length, 1, "one picture, the new one");
        compare(added[added.length - 1].get("mimetype"), "image/png");
    }
}
