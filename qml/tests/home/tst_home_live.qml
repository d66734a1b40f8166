import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SocketIO 1.0
import "qrc:/window.js" as DOM
import "qrc:/config_inc.js" as Config
import "../appmodel"

// A signed-in home against the reference server: the grid with pictures, the next page
// on scrolling, the list strip, the start-up channel and "My channel" through the
// registry, and sign-out followed by a fresh home.
Item {
    id: root
    width: 430
    height: 700

    StackView { id: stackView; anchors.fill: parent }

    FakeBridge { id: bridge }

    QtObject {
        id: analytics
        function enable(json) {}
        function logEvent(name) {}
    }

    SocketIO {
        id: socketio
        onMessageIO: if (test.view) test.view.onMessageIO(message)
    }

    TestCase {
        id: test
        name: "HomeLive"
        when: windowShown

        property var view: null
        property var libs: ({})
        property var opened: []

        function initTestCase() {
            DOM.window.application = test;
            DOM.window.c_window = bridge;
            DOM.window.analytics = analytics;
            DOM.window.socketio = socketio;
            DOM.window.stackView = stackView;
            DOM.window.require(["underscore", "backbone", "App/views/App_Index_view"], function (_, Backbone, View) {
                libs._ = _;
                libs.App_Index_View = View;
                _.extend(DOM.document, Backbone.Events);
            });
            verify(libs.App_Index_View);
        }

        // The application model, with every module request recorded.
        function newAppModel(overrides) {
            var config = libs._.extend({}, Config.config["App/views/App_Index_view"],
                                       { url: serverUrl, media_host: serverUrl, request_timeout: 5000 }, overrides || {});
            var rootView = new libs.App_Index_View({}, config);
            test.view = rootView;
            var appmodel = rootView.model;
            var getModule = appmodel.getModule;
            opened = [];
            appmodel.getModule = function (conditions, callback) {
                opened.push(conditions);
                return getModule.apply(appmodel, arguments);
            };
            return appmodel;
        }

        function signIn(appmodel, username) {
            var auth = appmodel.getModule("Auth");
            auth.model.set({ username: username, password: username });
            auth.login();
            tryVerify(function () { return appmodel.modules.home && appmodel.modules.home.shelf; }, 10000, "home opened");
            return appmodel.modules.home;
        }

        function roomRequests() {
            return opened.filter(function (c) { return c && c.module === "Room"; });
        }

        function cleanup() {
            // As at quit: the pages off the stack at once, then every module with its page.
            if (test.view) {
                test.view.teardown();
                test.view.model.peers.reset();
            }
            stackView.clear();
        }

        function test_grid_with_pictures_and_scrolling() {
            var appmodel = newAppModel({ res_id: null });
            var home = signIn(appmodel, "viewer");
            var grid = home.shelf.el.grid;
            tryVerify(function () { return grid.count >= 12; }, 10000, "the first page fills the grid");
            compare(roomRequests().length, 0, "res_id null keeps the grid on screen");
            compare(stackView.currentItem, home.page);
            waitForRendering(grid);
            var tile = grid.itemAtIndex(0);
            tryVerify(function () { return tile.picture !== ""; }, 10000, "the picture of the attachment");
            var photo = findChild(tile, "photo");
            tryCompare(photo, "status", Image.Ready, 10000);
            verify(photo.sourceSize.width > 0);
            compare(home.page.username.text, "Viewer");
            tryVerify(function () { return String(home.page.picture.source).indexOf("/attachment/") > 0; }, 10000,
                      "the drawer shows the user's picture");

            // The viewer's list holds 7, 12 and 3; showing it stores nothing.
            var strip = home.list.el;
            tryCompare(strip.list_peers_collection, "count", 3, 10000);
            compare(appmodel.lists.findWhere({ select: true }).get("partners"), [7, 12, 3]);
            tryVerify(function () { return !stackView.busy; }, 5000, "the page stack settles");
            mouseClick(strip.maximizeArrow);
            compare(home.page.home_list_view.anchors.topMargin, -120);
            verify(strip.minimizeArrow.visible && !strip.maximizeArrow.visible);
            mouseClick(strip.minimizeArrow);
            compare(home.page.home_list_view.anchors.topMargin, -20);

            // Scrolling to the end asks for the next page once.
            var results = home.search.peers;
            var total = results.smodel.get("total_entries");
            verify(total > 12, "the sample filter has more than one page: " + total);
            var before = results.length;
            for (var i = 0; i < 8 && results.smodel.get("page") === 0; i += 1) {
                mouseDrag(grid, grid.width / 2, grid.height - 20, 0, -grid.height + 60);
                tryVerify(function () { return !grid.moving; }, 5000);
            }
            compare(results.smodel.get("page"), 1);
            tryVerify(function () { return results.length > before; }, 10000, "the next page is appended");
        }

        function test_start_up_channel_and_my_channel() {
            var appmodel = newAppModel();
            var home = signIn(appmodel, "viewer");
            tryVerify(function () { return roomRequests().length === 1; }, 10000, "the start-up channel's room is asked for");
            compare(roomRequests()[0].model.id, 7);
            verify(appmodel.peers.get(7), "the channel joined the application's peers");
            home.page.drawer.open();
            tryCompare(home.page.drawer, "position", 1, 5000);
            home.room();
            compare(roomRequests().length, 2);
            verify(roomRequests()[1].model === appmodel.peers.getSupplier(), "My channel opens the user's own record");
        }

        // A sign-out that gets no answer leaves the user signed in: the closed home's place
        // is taken by a new one, on top and on screen.
        function test_a_failed_sign_out_brings_a_home_back() {
            var appmodel = newAppModel({ res_id: null });
            var first = signIn(appmodel, "viewer");
            tryVerify(function () { return !stackView.busy; }, 5000, "the page stack settles");
            var url = appmodel.get("url");
            appmodel.set("url", "http://127.0.0.1:9"); // nobody listens there
            first.logout();
            tryVerify(function () { return !!appmodel.modules.home; }, 10000, "a home comes back");
            appmodel.set("url", url);
            var home = appmodel.modules.home;
            verify(home !== first);
            verify(appmodel.peers.hasSupplier(), "still signed in");
            tryVerify(function () { return stackView.currentItem === home.page && !stackView.busy && home.page.x === 0; },
                      5000, "the new home is on top, inside the window");
        }

        function test_sign_out_and_a_fresh_home() {
            var appmodel = newAppModel({ res_id: null });
            var first = signIn(appmodel, "viewer");
            var strip = first.list;
            first.search.settings();
            var firstSearch = appmodel.modules.search;
            verify(firstSearch && firstSearch.model === first.search.peers.smodel);
            firstSearch.close();
            tryCompare(strip.el.list_peers_collection, "count", 3, 10000);
            var results = first.search.peers;
            first.logout();
            verify(!appmodel.modules.home, "the home left the registry");
            verify(first.page === null && strip.el === null);
            tryVerify(function () { return !appmodel.peers.hasSupplier(); }, 10000, "signed out");

            var second = signIn(appmodel, "viewer");
            verify(second !== first);
            tryCompare(second.list.el.list_peers_collection, "count", 3, 10000,
                       "the new strip shows the list again, from the peers already held");
            // Events of the lists that outlive the first home reach only the second.
            var list = appmodel.lists.findWhere({ select: true });
            list.trigger("select", list);
            list.peers.trigger("add", list.peers.first());
            compare(strip.el, null);
            verify(results.listmodel === null, "the old results no longer mirror into the old grid");
            tryVerify(function () { return second.shelf.el.grid.count >= 12; }, 10000);
            verify(!appmodel.modules.search, "the Search page of the first home went with it");
            second.search.settings();
            verify(appmodel.modules.search.model === second.search.peers.smodel, "built anew on the new home's record");
        }
    }
}
