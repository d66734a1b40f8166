import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config
import "../appmodel"

// The home against a scripted server (paging, queries, the stored filter, tag lookup and
// bad answers) and against the reference server (a signed-in home with pictures, the list
// strip, sign-out and a fresh home).
Item {
    id: root
    width: 430
    height: 700

    StackView { id: stackView; anchors.fill: parent }
    Item { id: slot; width: 430; height: 650; y: 50 }
    Item { id: header; width: 220; height: 30 }

TestCase {
    id: test
    name: "Home"
    when: windowShown

    property var view: null
    property var libs: ({})
    // Scripted answers by path: a function (params, target) giving [status, type, body],
    // or null to hold the request.
    property var routes: ({})
    property var seen: []
    property var views: []

    FakeBridge { id: bridge }

    QtObject {
        id: analytics
        property var events: []
        function enable(json) {}
        function logEvent(name) { events.push(name); }
    }

    SocketIO {
        id: socketio
        onMessageIO: if (test.view) test.view.onMessageIO(message)
    }


    Connections {
        target: scripted
        function onRequest(id, method, target) {
            test.seen.push({ method: method, target: target, path: target.split("?")[0], params: test.params(target) });
            var route = test.routes[target.split("?")[0]];
            var answer = route ? route(test.paramMap(target), target) : [404, "application/json", "{\"error\":\"no route\"}"];
            if (answer)
                scripted.respond(id, answer[0], answer[1], answer[2]);
        }
    }

    // The query of a request target as [name, value] pairs, decoded as a form is.
    function params(target) {
        var mark = target.indexOf("?");
        if (mark < 0)
            return [];
        return target.substring(mark + 1).split("&").map(function (pair) {
            var eq = pair.indexOf("=");
            var decode = function (s) { return decodeURIComponent(s.replace(/\+/g, " ")); };
            return [decode(pair.substring(0, eq)), decode(pair.substring(eq + 1))];
        });
    }

    function paramMap(target) {
        var map = {};
        params(target).forEach(function (p) { map[p[0]] = p[1]; });
        return map;
    }

    function requests(path) {
        return seen.filter(function (r) { return r.path === path; });
    }

    function json(body) { return [200, "application/json", JSON.stringify(body)]; }

    // A page of the channels 1..total as the server would cut it.
    function pagesOf(total) {
        return function (p) {
            var page = Number(p.page), perPage = Number(p.per_page), records = [];
            for (var id = page * perPage + 1; id <= Math.min(total, (page + 1) * perPage); id += 1)
                records.push({ id: id, name: "Channel " + id, status: "online", messages: 0 });
            return json([{ total_entries: total }, records]);
        };
    }

    function newAppModel(overrides) {
        var config = libs._.extend({}, Config.config["App/views/App_Index_view"],
                                   { url: scripted.url, media_host: scripted.url, res_id: null, request_timeout: 5000 },
                                   overrides || {});
        var root = new libs.App_Index_View({}, config);
        test.view = root;
        return root.model;
    }

    // The search box and, when asked, the grid, with the registry entry they look up.
    function newHome(appmodel, withShelf) {
        var search = new libs.Home_Search_View({ lookupDelay: 50 }, appmodel).render(header);
        var home = { search: search, shelf: null, shown: 0, show: function () { this.shown += 1; } };
        appmodel.modules.home = home;
        views.push(search);
        if (withShelf) {
            home.shelf = new libs.Home_Shelf_View({}, appmodel).render(slot);
            views.push(home.shelf);
        }
        return home;
    }

    function initTestCase() {
        DOM.window.application = test;
        DOM.window.c_window = bridge;
        DOM.window.analytics = analytics;
        DOM.window.socketio = socketio;
        DOM.window.stackView = stackView;
        DOM.window.require(["underscore", "backbone", "App/views/App_Index_view", "Home/views/Home_Search_View",
                            "Home/views/Home_Shelf_View", "Home/models/Home_Search_Model", "Home/views/Home_Tag_View"],
                           function (_, Backbone, View, Search, Shelf, Record, Tag) {
            libs.Home_Tag_View = Tag;
            libs._ = _;
            libs.App_Index_View = View;
            libs.Home_Search_View = Search;
            libs.Home_Shelf_View = Shelf;
            libs.Search_Record_Model = Record;
            _.extend(DOM.document, Backbone.Events);
        });
        verify(libs.Home_Shelf_View, "home views load");
    }

    function init() {
        bridge.settings = {};
        seen = [];
        routes = {
            "/categories": function () { return json([{ id: 3, name: "Talk", select: false }, { id: 7, name: "Fun & Games", select: false }]); },
            "/search/publicities": pagesOf(30),
            "/search/tags": function () { return json([]); }
        };
    }

    function cleanup() {
        views.forEach(function (v) { v.destroy(); });
        views = [];
        if (test.view) {
            for (var key in test.view.model.modules)
                delete test.view.model.modules[key];
        }
        stackView.clear();
    }

    function settle(results) {
        tryVerify(function () { return !results.loading; }, 5000, "the answer arrived");
    }

    // --- paging --------------------------------------------------------------------------

    function test_paging_data() {
        return [
            // The rule asks while page x per_page is below the total, so its last request
            // may come back empty.
            { tag: "30 by 12: pages 1, 2 and the last request 3", total: 30, perPage: 12, pages: [0, 1, 2, 3], entries: 24 + 6 + 4 },
            { tag: "24 by 12: two full pages, then an empty one", total: 24, perPage: 12, pages: [0, 1, 2], entries: 24 },
            { tag: "14 by 12: a short last page is padded", total: 14, perPage: 12, pages: [0, 1, 2], entries: 12 + 2 + 8 },
            { tag: "3 by 12: one padded page", total: 3, perPage: 12, pages: [0, 1], entries: 10 },
            { tag: "0: nothing to page", total: 0, perPage: 12, pages: [0], entries: 0 },
            { tag: "12 by max_shelf_items 5", total: 12, perPage: 5, pages: [0, 1, 2, 3], entries: 10 + 2 + 8 }
        ];
    }

    function test_paging(data) {
        routes["/search/publicities"] = pagesOf(data.total);
        var appmodel = newAppModel({ max_shelf_items: data.perPage });
        var results = newHome(appmodel, false).search.peers;
        results.fetch();
        settle(results);
        for (var guard = 0; guard < 10 && results.nextPage(); guard += 1) {
            verify(!results.nextPage(), "a second call while the page is on its way asks nothing");
            settle(results);
        }
        compare(requests("/search/publicities").map(function (r) { return Number(r.params[0][1]); }), data.pages);
        requests("/search/publicities").forEach(function (r) { compare(r.params[1], ["per_page", String(data.perPage)]); });
        compare(results.length, data.entries);
        compare(results.smodel.get("total_entries"), data.total);
    }

    function test_first_request_carries_the_defaults() {
        var appmodel = newAppModel();
        var home = newHome(appmodel, true);
        tryVerify(function () { return requests("/search/publicities").length === 1; }, 5000);
        compare(requests("/search/publicities")[0].params, [
            ["page", "0"], ["per_page", "12"], ["sort_by", "priority"], ["order", "desc"], ["category", "7"],
            ["tag", ""], ["status[]", "online"], ["status[]", "stream"], ["latitude", "4.5719391"],
            ["longitude", "-75.1654885"], ["distance", "12000"], ["total_entries", "0"], ["stream", "true"],
            ["online", "true"], ["private", "false"], ["censure", "false"], ["offline", "false"]]);
        // Once the categories are in, they travel too, brackets encoded.
        tryVerify(function () { return home.search.peers.smodel.get("categories").length === 2; }, 5000);
        settle(home.search.peers);
        home.search.peers.nextPage();
        settle(home.search.peers);
        var second = requests("/search/publicities")[1];
        verify(second.target.indexOf("categories%5B1%5D%5Bname%5D=Fun+%26+Games") > 0, second.target);
        compare(second.params.slice(-6), [["categories[0][id]", "3"], ["categories[0][name]", "Talk"],
            ["categories[0][select]", "false"], ["categories[1][id]", "7"], ["categories[1][name]", "Fun & Games"],
            ["categories[1][select]", "false"]]);
    }

    // --- the search record ---------------------------------------------------------------

    function test_status_flags_data() {
        return [
            { tag: "defaults", flags: {}, status: ["online", "stream"] },
            { tag: "none", flags: { stream: false, online: false }, status: [] },
            { tag: "all, in the peer status order", flags: { "private": true, censure: true, offline: true },
              status: ["offline", "online", "censure", "stream", "private"] },
            { tag: "private and offline", flags: { stream: false, online: false, "private": true, offline: true },
              status: ["offline", "private"] }
        ];
    }

    function test_status_flags(data) {
        var appmodel = newAppModel();
        var results = newHome(appmodel, false).search.peers;
        results.smodel.set(data.flags);
        compare(results.smodel.attrs().status, data.status);
        results.fetch();
        settle(results);
        var sent = requests("/search/publicities")[0].params.filter(function (p) { return p[0] === "status[]"; });
        compare(sent.map(function (p) { return p[1]; }), data.status);
    }

    function test_search_record_across_a_restart() {
        var appmodel = newAppModel();
        var results = newHome(appmodel, false).search.peers;
        results.smodel.set({ category: 3, distance: 500, "private": true, per_page: 40 });
        results.fetch();
        compare(bridge.settings.search,
                '{"stream":true,"online":true,"private":true,"censure":false,"offline":false,"category":3,"distance":500}',
                "every request stores the filter, compact, in its order");
        settle(results);

        // The next start reads it; the page size comes from max_shelf_items only.
        var next = new libs.Search_Record_Model({}, { appmodel: newAppModel({ max_shelf_items: 12 }) });
        compare(next.get("category"), 3);
        compare(next.get("distance"), 500);
        compare(next.get("private"), true);
        compare(next.get("per_page"), 12);
    }

    function test_stored_filter_that_is_not_usable_data() {
        return [
            { tag: "not JSON", stored: "{oops" },
            { tag: "a list", stored: "[1,2]" },
            { tag: "wrong kinds", stored: '{"category":"3","distance":null,"stream":"yes"}' }
        ];
    }

    function test_stored_filter_that_is_not_usable(data) {
        bridge.settings = { search: data.stored };
        var record = new libs.Search_Record_Model({}, { appmodel: newAppModel() });
        compare(record.get("category"), 7);
        compare(record.get("distance"), 12000);
        compare(record.get("stream"), true);
    }

    // --- tags ----------------------------------------------------------------------------

    function test_tag_lookup_and_selection() {
        routes["/search/tags"] = function (p) {
            return json([{ id: 1, name: "salsa", value: "salsa", label: "salsa <b>caliente</b> & more" },
                         { id: 2, name: "salsa2", value: "salsa2", label: "second" }]);
        };
        var appmodel = newAppModel();
        var home = newHome(appmodel, true);
        var tagView = new libs.Home_Tag_View({}, appmodel).render(root);
        views.push(tagView);
        settle(home.search.peers);
        compare(new libs.Home_Search_View({}, appmodel).lookupDelay, 800, "the box waits 800 ms by default");

        var box = home.search.el;
        box.search.text = "ab";
        verify(!box.lookup.running, "two characters start no lookup");
        box.search.text = "abc";
        verify(box.lookup.running);
        box.search.text = "abcd";
        box.search.text = "ab";
        verify(box.lookup.running, "a short text does not cancel the pending lookup");
        tryVerify(function () { return requests("/search/tags").length === 1; }, 5000);
        compare(requests("/search/tags")[0].params, [["tag", "abcd"]], "one lookup, with the last long text");

        tryCompare(tagView.el, "visible", true, 5000);
        compare(tagView.el.home_tag_collection.count, 2);
        waitForRendering(tagView.el);
        var row = tagView.el.list.itemAtIndex(0);
        verify(row && row.view, "the row is bound to its view");
        compare(row.children[0].text, "salsa <b>caliente</b> & more");
        compare(row.children[0].textFormat, Text.PlainText);

        var before = requests("/search/publicities").length;
        mouseClick(row);
        tryVerify(function () { return requests("/search/publicities").length === before + 1; }, 5000);
        var chosen = requests("/search/publicities")[before];
        compare(test.paramMap(chosen.target).tag, "salsa");
        compare(test.paramMap(chosen.target).page, "0");
        compare(home.search.peers.smodel.get("tag"), "", "the tag goes with that one request");
        compare(tagView.el.visible, false);
        compare(home.search.tags.length, 0);
        compare(box.search.text, "");
        verify(!box.lookup.running, "clearing the box starts no lookup");
        settle(home.search.peers);
        home.search.peers.nextPage();
        settle(home.search.peers);
        compare(test.paramMap(requests("/search/publicities")[before + 1].target).tag, "");
    }

    function test_text_reaches_the_server_intact_data() {
        return [
            { tag: "quotes", text: "it's \"live\"" },
            { tag: "percent, ampersand, hash", text: "100% a&b #1" },
            { tag: "plus and equals", text: "a+b=c" },
            { tag: "non-Latin", text: "Canción 日本語 Ёж" }
        ];
    }

    function test_text_reaches_the_server_intact(data) {
        var appmodel = newAppModel();
        var home = newHome(appmodel, false);
        home.search.find(data.text);
        tryVerify(function () { return requests("/search/tags").length === 1; }, 5000);
        var target = requests("/search/tags")[0].target;
        verify(target.indexOf("#") < 0 && target.indexOf(" ") < 0, target);
        compare(requests("/search/tags")[0].params, [["tag", data.text]]);
        home.search.peers.smodel.set("tag", data.text);
        home.search.peers.fetch();
        settle(home.search.peers);
        compare(test.paramMap(requests("/search/publicities").slice(-1)[0].target).tag, data.text);
    }

    // --- the Search settings -------------------------------------------------------------

    function test_search_settings() {
        var appmodel = newAppModel();
        var home = newHome(appmodel, true);
        var results = home.search.peers;
        tryVerify(function () { return results.smodel.get("categories").length === 2; }, 5000);
        settle(results);
        home.search.settings();
        var search = appmodel.modules.search;
        verify(search && search.model === results.smodel, "the page edits the home's search record");
        views.push(search);
        compare(stackView.currentItem, search.page);
        compare(search.fields.pluck("name"), ["category", "stream", "online", "private", "censure", "offline", "distance"]);
        compare(search.fields.pluck("type"), ["select", "checkbox", "checkbox", "checkbox", "checkbox", "checkbox", "slider"]);
        compare(search.fields.findWhere({ name: "category" }).get("options").length, 2);
        compare(search.fields.findWhere({ name: "distance" }).get("to"), 12000);
        compare(search.page.fields.children.length, 7, "every field has its view");
        compare(search.fields.findWhere({ name: "stream" }).get("data-label"), search.page.data_i18n["home.search.field.label.stream"]);

        // Edits reach the record at once; the results change only on closing.
        var online = search.fields.getView(search.fields.findWhere({ name: "online" }));
        online.el.box.checked = false;
        compare(results.smodel.get("online"), false);
        var before = requests("/search/publicities").length;
        compare(analytics.events.indexOf("Home_Search_View_settings") >= 0, true);
        search.close();
        compare(results.length, 0, "closing starts a new search");
        compare(home.shown, 1, "and goes back to the home");
        settle(results);
        compare(requests("/search/publicities").length, before + 1);
        var sent = requests("/search/publicities")[before].params.filter(function (p) { return p[0] === "status[]"; });
        compare(sent, [["status[]", "stream"]]);
        compare(JSON.parse(bridge.settings.search).online, false);

        home.search.settings();
        verify(appmodel.modules.search === search, "a second tap shows the same page");
    }

    // --- bad answers ---------------------------------------------------------------------

    function test_bad_results_answer_data() {
        return [
            { tag: "not JSON", answer: [200, "text/html", "<html>oops</html>"] },
            { tag: "HTTP 500", answer: [500, "application/json", "{\"error\":\"boom\"}"] },
            { tag: "HTTP 404 with text", answer: [404, "text/plain", "not here"] },
            { tag: "empty body", answer: [200, "application/json", ""] },
            { tag: "an object", answer: json({ total_entries: 5 }) },
            { tag: "one element", answer: json([{ total_entries: 30 }]) },
            { tag: "total not a number", answer: json([{ total_entries: "many" }, []]) },
            { tag: "records not a list", answer: json([{ total_entries: 30 }, { id: 13 }]) }
        ];
    }

    function test_bad_results_answer(data) {
        var appmodel = newAppModel();
        var home = newHome(appmodel, true);
        var results = home.search.peers;
        settle(results);
        compare(results.length, 12);
        routes["/search/publicities"] = function () { return data.answer; };
        verify(results.nextPage());
        settle(results);
        compare(results.length, 12, "the grid keeps what it shows");
        compare(home.shelf.el.listmodel.count, 12);
        compare(results.smodel.get("page"), 0, "the failed page is asked again next time");
        compare(results.smodel.get("total_entries"), 30);
        verify(!home.shelf.el.empty.visible);

        routes["/search/publicities"] = pagesOf(30);
        verify(results.nextPage());
        settle(results);
        compare(results.length, 24, "the next call asks the same page again");
        compare(test.paramMap(requests("/search/publicities")[2].target).page, "1");
    }

    function test_records_of_wrong_kinds_are_left_out() {
        routes["/search/publicities"] = function () {
            return json([{ total_entries: 4 }, [{ id: "x" }, null, 5, { id: -3 }, { id: 2.5 },
                                                  { id: 13, name: { first: "A" }, status: 7, messages: "many" }]]);
        };
        var appmodel = newAppModel();
        var home = newHome(appmodel, true);
        settle(home.search.peers);
        compare(home.search.peers.length, 10, "one channel and nine placeholders");
        compare(home.shelf.el.listmodel.get(0).id, 13);
        compare(home.shelf.el.listmodel.get(0).messages, 0);
    }

    function test_bad_tag_and_category_answers() {
        var appmodel = newAppModel();
        routes["/categories"] = function () { return json("nope"); };
        routes["/search/tags"] = function () { return json([{ id: 1, name: "salsa", label: "salsa" }]); };
        var home = newHome(appmodel, false);
        home.search.find("sal");
        tryCompare(home.search.tags, "length", 1, 5000);
        routes["/search/tags"] = function () { return [200, "application/json", "{\"tags\":[]}"]; };
        home.search.find("salx");
        tryVerify(function () { return requests("/search/tags").length === 2; }, 5000);
        routes["/search/tags"] = function () { return [502, "text/plain", "bad gateway"]; };
        home.search.find("saly");
        tryVerify(function () { return requests("/search/tags").length === 3; }, 5000);
        wait(0);
        tryVerify(function () { return requests("/categories").length === 1; }, 5000);
        compare(home.search.tags.length, 1, "the drop-down keeps what it showed");
        compare(home.search.peers.smodel.get("categories"), []);
    }

    // --- tiles ---------------------------------------------------------------------------

    function test_tiles() {
        routes["/search/publicities"] = function () {
            return json([{ total_entries: 3 }, [
                { id: 1, name: "Alpha", status: "stream", messages: 12 },
                { id: 2, name: "", status: "online", messages: 9 },
                { id: 3, name: "<i>Gamma</i>", status: "weird", messages: 0 }]]);
        };
        routes["/attachment"] = function (p) {
            if (p.res_id === "1")
                return json({ id: 11, name: "image", res_model: "res.partner", res_id: 1, mimetype: "image/png" });
            if (p.res_id === "2")
                return [404, "application/json", "{\"error\":\"no such attachment\"}"];
            return [200, "text/html", "<html>"];
        };
        routes["/peers/1"] = function () { return json({ id: 1, name: "Alpha", status: "stream" }); };
        var appmodel = newAppModel();
        var home = newHome(appmodel, true);
        settle(home.search.peers);
        var grid = home.shelf.el.grid;
        tryCompare(grid, "count", 10, 5000);
        waitForRendering(grid);
        var tiles = [];
        for (var i = 0; i < 10; i += 1) {
            tiles.push(grid.itemAtIndex(i));
            verify(tiles[i], "tile " + i);
        }
        tryCompare(tiles[0], "picture", scripted.url + "/attachment/11", 5000);
        compare(tiles[0].chats, "+9");
        compare(tiles[1].chats, "9");
        compare(tiles[2].chats, "");
        compare(tiles[1].name, " ");
        compare(tiles[2].name, "<i>Gamma</i>");
        compare(String(tiles[0].status), "#00ffff");
        compare(String(tiles[2].status), "#23b125", "a status without a colour keeps the dot");
        for (i = 3; i < 10; i += 1)
            verify(tiles[i].placeholder, "placeholder " + i);
        tryVerify(function () { return requests("/attachment").length === 3; }, 5000);
        compare(tiles[1].picture, "", "a missing picture keeps the placeholder");
        compare(tiles[2].picture, "");
        tryVerify(function () { return home.shelf.el.firstPageShown; }, 5000,
                  "the first page is drawn once every picture lookup has settled");

        mouseClick(tiles[5]);
        mouseClick(tiles[0]);
        tryVerify(function () { return requests("/peers/1").length === 1; }, 5000, "a tap loads the channel");
        compare(seen.filter(function (r) { return r.path.indexOf("/peers/-") === 0; }).length, 0, "a placeholder opens nothing");
        tryVerify(function () { return appmodel.peers.get(1); }, 5000);
        compare(analytics.events.filter(function (e) { return e === "Home_Shelf_Item_select"; }).length, 2);
        appmodel.peers.reset();
    }

    // A channel's picture whose header announces 30 000 x 30 000 (92 bytes): the tile
    // refuses it before any decode, says so once and keeps its placeholder; the picture of
    // the next channel, an ordinary one, shows at the tile's size.
    function test_tile_picture_that_announces_too_much() {
        var bomb = "iVBORw0KGgoAAAANSUhEUgAAdTAAAHUwAQAAAABOXMUXAAAAG0lEQVR4nO3BMQEAAADCoPVPbQ0PoAAAAODGAA6nAAG1dHxkAAAAAElFTkSuQmCC";
        var small = "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==";
        routes["/search/publicities"] = function () {
            return json([{ total_entries: 2 }, [{ id: 1, name: "Bomb", status: "online" }, { id: 2, name: "Fine", status: "online" }]]);
        };
        routes["/attachment"] = function (p) {
            return json({ id: 10 + Number(p.res_id), name: "image", res_model: "res.partner", res_id: Number(p.res_id), mimetype: "image/png" });
        };
        routes["/attachment/11"] = function () { return [200, "image/png;base64", bomb]; };
        routes["/attachment/12"] = function () { return [200, "image/png;base64", small]; };
        ignoreWarning(new RegExp("QML Image: Pictures: refused a picture of 30000 x 30000: above the bound of 2048 x 2048$"));
        var appmodel = newAppModel();
        var home = newHome(appmodel, true);
        settle(home.search.peers);
        var grid = home.shelf.el.grid;
        tryVerify(function () { return grid.count >= 2 && grid.itemAtIndex(1); }, 5000);
        var refused = findChild(grid.itemAtIndex(0), "photo");
        var shown = findChild(grid.itemAtIndex(1), "photo");
        tryCompare(refused, "status", Image.Error, 5000, "refused from its header");
        compare(refused.implicitWidth, 0);
        tryCompare(shown, "status", Image.Ready, 5000, "an ordinary picture still shows");
        compare(shown.implicitWidth, 2);
        compare(requests("/attachment/11").length, 1);
        appmodel.peers.reset();
    }
}
}
