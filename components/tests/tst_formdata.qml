import QtQuick 2.15
import QtTest 1.15
import Fields 1.0

Item {
    Component { id: formComponent; FormData {} }

    TestCase {
        name: "FormData"

        function submitted(form, url, method) {
            var spy = createTemporaryObject(spyComponent, null, { target: form })
            var before = receiver.count
            form.submit(url, method)
            spy.wait(5000)
            return { before: before, response: spy.signalArguments[0][0] }
        }

        Component { id: spyComponent; SignalSpy { signalName: "complete" } }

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
            var result = submitted(form, "file:///tmp/upload", "POST")
            compare(result.response, "")
            compare(receiver.count, result.before)
        }
    }
}
