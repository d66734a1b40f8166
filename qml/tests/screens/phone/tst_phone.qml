import QtQuick 2.15
import QtTest 1.15
import "../common"

// Phone sign-in on a phone (`mobile` true): the two-step form built from field views, the
// identity component asking the reference server for a code and checking it there, and
// the refusals: a number that is none, a wrong code.
TestCase {
    id: test
    name: "Phone"
    width: 430
    height: 700
    when: windowShown
    visible: true

    ScreenHarness { id: harness }

    property var auth: null
    property var form: null
    property var events: ({ sent: [], failed: [], signedIn: [] })

    function initTestCase() {
        verify(harness.setUp(test), "the root view loads");
    }

    function init() {
        var appmodel = harness.start("", "", { mobile: true });
        auth = appmodel.modules.auth;
        tryVerify(function () { return !auth.page.progress.visible; }, 10000, "the automatic sign-in is refused");
        form = auth.modals.phone;
        verify(form && form.el, "the phone form is made with the page");
        verify(!form.el.visible, "hidden at first");
        events = { sent: [], failed: [], signedIn: [] };
        var identity = auth.page.auth;
        compare(identity.url, serverUrl);
        identity.phoneCodeSent.connect(function (id) { events.sent.push(id); });
        identity.phoneFailed.connect(function (error) { events.failed.push(error); });
        identity.didSignIn.connect(function (result) { events.signedIn.push(result); });
    }

    function cleanup() {
        harness.tearDown();
    }

    function fieldPage(index) {
        return form.fieldViews[index].el;
    }

    function choose(countryCode, phone) {
        var select = fieldPage(0).combo;
        var options = form.model.fields()[0].options;
        var index = -1;
        for (var i = 0; i < options.length; ++i)
            if (options[i].id === countryCode)
                index = i;
        verify(index >= 0, countryCode + " is in the table");
        select.currentIndex = index;
        select.activated(index);
        compare(form.model.get("country_code"), countryCode);
        fieldPage(1).line.input.text = phone;
        tryCompare(form.model.attributes, "phone", phone, 3000);
    }

    function typeCode(code) {
        fieldPage(2).line.input.text = code;
        tryCompare(form.model.attributes, "verification_code", code, 3000);
    }

    function codeFor(id) {
        var answer = harness.request("GET", "/_phone/sent?verification_id=" + id);
        tryVerify(function () { return answer.status !== 0; }, 5000);
        compare(answer.status, 200);
        return answer.body.code;
    }

    function test_form_steps() {
        auth.phone();
        verify(form.el.visible);
        compare(form.fieldViews.length, 3);
        verify(fieldPage(0).visible && fieldPage(1).visible && !fieldPage(2).visible, "step 1: country and number");
        compare(form.el.buttonText, form.el.data_i18n["auth.phone.button.step1"]);
        compare(fieldPage(0).combo.model[fieldPage(0).combo.currentIndex], "United States", "the default code 1 starts on the last of its rows");
        form.submit();
        compare(form.step, "step2");
        verify(!fieldPage(0).visible && !fieldPage(1).visible && fieldPage(2).visible, "step 2: the code");
        compare(form.el.buttonText, form.el.data_i18n["auth.phone.button.step2"]);
        form.hide();
        form.show();
        compare(form.step, "step1", "shown again at step 1");
        compare(form.el.buttonText, form.el.data_i18n["auth.phone.button.step1"]);
    }

    // The agreement stays light on the page's background: under the white form (or over
    // it) it cannot be read, so the form must end above it, with all of its own content.
    function test_form_leaves_the_agreement_clear() {
        auth.phone();
        var page = auth.page;
        var agreement = page.agreement;
        verify(agreement.visible && agreement.text.length > 0, "the agreement shows");
        var text = agreement.mapToItem(page, 0, 0, agreement.width, agreement.height);
        var sheet = form.el.mapToItem(page, 0, 0, form.el.width, form.el.height);
        verify(sheet.y + sheet.height <= text.y,
               "the form (to " + (sheet.y + sheet.height) + ") ends above the agreement (from " + text.y + ")");
        var button = form.el.button.mapToItem(page, 0, 0, form.el.button.width, form.el.button.height);
        verify(button.y + button.height <= sheet.y + sheet.height, "the form's button lies inside the form");
        var fields = form.el.fields.mapToItem(page, 0, 0, form.el.fields.width, form.el.fields.height);
        verify(fields.y + fields.height <= button.y, "the fields lie above the button");
    }

    function test_number_data() {
        return [
            { tag: "an area code after a hyphen", code: "1-684", phone: "5550100", sent: "+16845550100" },
            { tag: "a plain code", code: "34", phone: "600100200", sent: "+34600100200" },
            { tag: "a list of codes", code: "1-809, 1-829, 1-849", phone: "5550100", sent: "", failure: "not a phone number" },
            { tag: "no number", code: "1", phone: "", sent: "", failure: 'phone must be "+" and 4 to 15 digits' }
        ];
    }

    function test_number(data) {
        auth.phone();
        choose(data.code, data.phone);
        form.submit();
        if (data.sent) {
            tryCompare(events.sent, "length", 1, 10000, "a code is sent");
            compare(form.model.get("verification_id"), events.sent[0], "the id lands in the form's record");
            verify(serverProcess.log().indexOf("phone: code " + codeFor(events.sent[0]) + " sent to " + data.sent) >= 0);
        } else {
            tryCompare(events.failed, "length", 1, 5000, "refused");
            compare(events.failed[0], data.failure, "by the component, or by the server");
            compare(events.sent.length, 0);
        }
    }

    function test_sign_in_with_code_data() {
        return [
            { tag: "a wrong code", right: false },
            { tag: "the right code", right: true }
        ];
    }

    function test_sign_in_with_code(data) {
        var appmodel = harness.view.model;
        auth.phone();
        choose("1", "5550100");
        form.submit();
        tryCompare(events.sent, "length", 1, 10000);
        var code = codeFor(events.sent[0]);
        typeCode(data.right ? code : (code === "000000" ? "111111" : "000000"));
        form.submit();
        verify(!form.el.visible, "the form goes after step 2");
        compare(form.step, "step1");
        if (!data.right) {
            tryCompare(events.failed, "length", 1, 10000, "the server refuses the code");
            compare(events.failed[0], "wrong verification code");
            verify(serverProcess.log().indexOf("phone: verification refused: wrong code") >= 0);
            compare(events.signedIn.length, 0);
            verify(!appmodel.peers.hasSupplier(), "nobody is signed in");
            compare(harness.stackView.currentItem, auth.page, "the sign-in page stays");
            return;
        }
        tryCompare(events.signedIn, "length", 1, 10000);
        tryVerify(function () { return appmodel.peers.hasSupplier(); }, 10000, "signed in with the phone");
        compare(appmodel.peers.getSupplier().id, 7, "the phone account");
        tryCompare(harness.stackView, "currentItem", appmodel.modules.home.page, 5000, "at home");
        compare(harness.bridge.settings.password, JSON.parse(events.signedIn[0]).password, "the token is the stored credential");
    }
}
