import QtQuick 2.15
import QtTest 1.15
import "../common"

// The connection-state screen against a really stalled server: its process is stopped, a
// request runs into its time limit and opens the screen, whose checks fail until the
// process runs again; then the user is signed in again and back at the home.
TestCase {
    id: test
    name: "State"
    width: 430
    height: 700
    when: windowShown
    visible: true

    ScreenHarness { id: harness }

    function initTestCase() {
        verify(harness.setUp(test), "the root view loads");
    }

    function cleanup() {
        serverProcess.resume();
        harness.tearDown();
    }

    // A sign-in that runs into its time limit opens the screen too; its own failure
    // callback, which reports the status, must not stop the failure event.
    function test_sign_in_times_out() {
        verify(serverProcess.stop(), "the server is stopped");
        var appmodel = harness.start("viewer", "viewer", { request_timeout: 1000 });
        tryVerify(function () { return appmodel.modules.state; }, 10000, "the connection-state screen opens");
        compare(harness.stackView.currentItem, appmodel.modules.state.page);
        verify(!appmodel.modules.auth.page.progress.visible, "the sign-in's overlay is gone");
        appmodel.modules.state.page.timer.interval = 50;
        verify(serverProcess.resume());
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 20000, "signed in once the server runs");
        tryCompare(harness.stackView, "currentItem", appmodel.modules.home.page, 10000, "at home");
        verify(!appmodel.modules.state);
    }

    function test_stall_and_resume() {
        var appmodel = harness.start("viewer", "viewer", { request_timeout: 1500 });
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 10000, "signed in");
        var home = appmodel.modules.home;
        tryCompare(harness.stackView, "currentItem", home.page, 5000, "at home");
        var signIns = 0;
        var auth = appmodel.modules.auth;
        auth.listenTo(auth.model, "sync", function () { signIns++; });

        verify(serverProcess.stop(), "the server is stopped");
        var search = new (harness.libs.Backbone.Model.extend({ url: serverUrl + "/search" }))();
        var failure = { text: "" };
        search.fetch({ error: function (model, xhr, options) { failure.text = options.textStatus || "error"; } });
        tryCompare(failure, "text", "timeout", 10000, "the search runs into its time limit");
        var state = appmodel.modules.state;
        verify(state, "the time-out opens the connection-state screen");
        compare(harness.stackView.currentItem, state.page);

        // The countdown at a quicker pace; each tick is recorded as the page shows it.
        var page = state.page;
        var shown = [];
        var checks = [];
        var tick = state.tick;
        state.tick = function () { tick.call(state); shown.push(page.seconds); };
        var check = state.check;
        state.check = function () { checks.push(shown.length); check.call(state); };
        page.timer.interval = 50;
        compare(page.wifi.color, page.disable, "grey while counting");
        tryVerify(function () { return checks.length >= 1; }, 10000, "a check after the countdown");
        compare(shown.slice(0, 6), [5, 4, 3, 2, 1, 0], "the countdown from 5");
        compare(checks[0], 6, "the seventh tick checks");
        verify(page.checking, "the timer waits for the check");
        verify(!page.timer.running);
        compare(page.wifi.color, page.enable, "green while checking");
        tryVerify(function () { return checks.length >= 2; }, 15000, "the check fails and the countdown starts over");
        verify(appmodel.modules.state === state, "one screen for all the time-outs");

        // Running again: the next check passes, the screen goes, the user signs in again.
        verify(serverProcess.resume());
        tryVerify(function () { return !appmodel.modules.state; }, 20000, "the screen removes itself");
        verify(harness.analytics.events.indexOf("State_Index_View_close") >= 0);
        tryCompare(harness.stackView, "currentItem", home.page, 10000, "back at home");
        tryVerify(function () { return signIns >= 1; }, 10000, "signed in again");
        verify(appmodel.peers.hasSupplier());
        compare(harness.stackView.find(function (item) { return item === page; }), null, "the page is off the stack");
    }
}
