import QtQuick 2.15
import QtTest 1.15
import Fields 1.0

Item {
    Component { id: formComponent; FormData {} }

    TestCase {
        name: "FormData"

        // Submits and waits for the one outcome; the other signal must stay silent.
        function outcome(form, url, method) {
            var done = createTemporaryObject(spyComponent, null, { target: form, signalName: "complete" })
            var failed = createTemporaryObject(spyComponent, null, { target: form, signalName: "failed" })
            var before = receiver.count
            form.submit(url, method)
            tryVerify(function () { return done.count + failed.count > 0 }, 5000)
            compare(done.count + failed.count, 1, "one outcome per submit")
            return { before: before, done: done.count === 1,
                     status: failed.count ? failed.signalArguments[0][0] : 200,
                     response: done.count ? done.signalArguments[0][0] : failed.signalArguments[0][1] }
        }

        function submitted(form, url, method) {
            var result = outcome(form, url, method)
            verify(result.done, "completed")
            return result
        }

        Component { id: spyComponent; SignalSpy {} }

        function test_dispositionsArrive_data() {
            return [ { tag: "POST", method: "POST" }, { tag: "PUT", method: "put" } ]
        }
        function test_dispositionsArrive(row) {
            var path = helper.writeTemp("notes.txt", "file part body")
            var form = createTemporaryObject(formComponent, null)
            form.append("res_model", "res.partner", 'form-data; name="res_model"')
            form.append("datas", path, 'form-data; name="datas"; filename="publicity.4"')
            form.append("name", "publicity.4", 'form-data; name="name"')
            var result = submitted(form, receiver.url + "/attachment", row.method)
            compare(result.response, "ok")
            compare(receiver.count, result.before + 1)
            var request = receiver.requestAt(result.before)
            compare(request.method, row.method.toUpperCase())
            compare(request.target, "/attachment")
            verify(request.headers["content-type"].indexOf("multipart/form-data; boundary=") === 0)
            compare(request.headers["x-requested-with"], "XMLHttpRequest")
            var parts = receiver.partsAt(result.before)
            compare(parts.length, 3)
            compare(parts[0].disposition, 'form-data; name="res_model"')
            compare(parts[0].body, "res.partner")
            compare(parts[1].disposition, 'form-data; name="datas"; filename="publicity.4"')
            compare(parts[1].type, "text/plain")
            compare(parts[1].body, "file part body")
            compare(parts[2].disposition, 'form-data; name="name"')
            compare(parts[2].body, "publicity.4")
        }

        function test_progressFollowsTheBody() {
            var path = helper.writeTemp("big.bin", new Array(200001).join("x"))
            var form = createTemporaryObject(formComponent, null)
            form.append("datas", path, 'form-data; name="datas"; filename="big.bin"')
            var steps = createTemporaryObject(spyComponent, null, { target: form, signalName: "progress" })
            submitted(form, receiver.url + "/attachment", "POST")
            verify(steps.count > 0, "progress is reported")
            var last = steps.signalArguments[steps.count - 1]
            verify(last[1] > 200000, "the total counts the whole body: " + last[1])
            compare(last[0], last[1], "the last report is the whole body")
        }

        function test_fileUrlValueAndMissingFile() {
            var path = helper.writeTemp("a.txt", "A")
            var form = createTemporaryObject(formComponent, null)
            form.append("gone", "/nonexistent/b.txt", 'form-data; name="gone"; filename="b.txt"')
            form.append("kept", "file://" + path, 'form-data; name="kept"; filename="a.txt"')
            var result = submitted(form, receiver.url + "/attachment", "POST")
            var parts = receiver.partsAt(result.before)
            compare(parts.length, 1)
            compare(parts[0].disposition, 'form-data; name="kept"; filename="a.txt"')
            compare(parts[0].body, "A")
        }

        function test_lineBreaksCannotAddHeaders() {
            var form = createTemporaryObject(formComponent, null)
            form.append("x", "v", 'form-data; name="x"\r\nX-Injected: yes')
            var result = submitted(form, receiver.url + "/attachment", "POST")
            var parts = receiver.partsAt(result.before)
            compare(parts.length, 1)
            compare(parts[0].disposition, 'form-data; name="x"X-Injected: yes')
            compare(parts[0].body, "v")
        }

        function test_onlyWebAddresses() {
            var form = createTemporaryObject(formComponent, null)
            form.append("x", "v", 'form-data; name="x"')
            var result = outcome(form, "file:///tmp/upload", "POST")
            verify(!result.done, "a refused address is a failure")
            compare(result.status, 0)
            compare(receiver.count, result.before)
        }

        function test_failedAnswersAreFailures_data() {
            return [ { tag: "server error", status: 500 }, { tag: "refused", status: 403 },
                     { tag: "redirect", status: 302 } ]
        }
        function test_failedAnswersAreFailures(row) {
            var form = createTemporaryObject(formComponent, null)
            form.append("x", "v", 'form-data; name="x"')
            receiver.queueStatus(row.status)
            var result = outcome(form, receiver.url + "/attachment", "POST")
            verify(!result.done, "not reported as complete")
            compare(result.status, row.status)
            compare(receiver.count, result.before + 1)
        }

        function test_noServerIsAFailure() {
            var form = createTemporaryObject(formComponent, null)
            form.append("x", "v", 'form-data; name="x"')
            var result = outcome(form, "http://127.0.0.1:1/attachment", "POST")
            verify(!result.done)
            compare(result.status, 0)
        }

        function test_eachSubmitSendsItsOwnParts() {
            var form = createTemporaryObject(formComponent, null)
            form.append("first", "1", 'form-data; name="first"')
            receiver.queueStatus(500)
            var failed = outcome(form, receiver.url + "/attachment", "POST")
            verify(!failed.done)
            form.append("second", "2", 'form-data; name="second"')
            var result = submitted(form, receiver.url + "/attachment", "POST")
            var parts = receiver.partsAt(result.before)
            compare(parts.length, 1, "the failed submit's parts are not sent again")
            compare(parts[0].disposition, 'form-data; name="second"')
        }
    }
}
