import QtQuick 2.15
import QtQuick.Window 2.15
import "Measure.js" as Measure

// The baseline: a bare GridView that signs in, fetches the search path page by page and
// looks up and draws each tile's picture, as plainly as Qt Quick allows.
Window {
    id: window
    width: 430
    height: 700
    visible: true

    property var run: null
    property int page: 0
    property int total: 0
    property bool loading: false

    ListModel { id: rows }

    function query(page) {
        return serverUrl + "/search/publicities?page=" + page + "&per_page=12&sort_by=priority&order=desc&category=7&tag="
            + "&status%5B%5D=online&status%5B%5D=stream&latitude=4.5719391&longitude=-75.1654885&distance=12000"
            + "&total_entries=" + total + "&stream=true&online=true&private=false&censure=false&offline=false";
    }

    function fetchPage() {
        loading = true;
        run.requested();
        Measure.request("GET", query(page), null, function (status, text) {
            var answer = JSON.parse(text);
            total = answer[0].total_entries;
            answer[1].forEach(function (r) { rows.append({ id: r.id, name: r.name || "", picture: "", asked: false }); });
            loading = false;
        });
    }

    function lookUp(index) {
        var row = rows.get(index);
        if (row.asked)
            return;
        rows.setProperty(index, "asked", true);
        Measure.request("GET", serverUrl + "/attachment?name=image&res_model=res.partner&res_id=" + row.id, null,
                        function (status, text) {
            if (status === 200)
                rows.setProperty(index, "picture", serverUrl + "/attachment/" + JSON.parse(text).id);
        });
    }

    GridView {
        id: grid
        anchors.fill: parent
        anchors.topMargin: 55
        anchors.bottomMargin: 25
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        clip: true
        cellWidth: width / 2
        cellHeight: 150
        model: rows
        delegate: Rectangle {
            width: grid.cellWidth
            height: grid.cellHeight
            border.color: "#c7c7c7"
            radius: 5
            Component.onCompleted: window.lookUp(index)
            Image {
                objectName: "photo"
                anchors.fill: parent
                anchors.margins: 1
                source: model.picture
                asynchronous: true
                sourceSize.width: 240
                fillMode: Image.PreserveAspectCrop
            }
            Text {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                text: model.name
            }
        }
    }

    onFrameSwapped: if (run) run.frame()

    Component.onCompleted: {
        run = new Measure.Run(meter, grid, function () { return rows.count; },
                              function () { page += 1; fetchPage(); }, function () { return loading; });
        Measure.request("POST", serverUrl + "/auth", { username: "viewer", password: "viewer" }, function (status) {
            if (status !== 200)
                return meter.fail("sign-in " + status);
            run.before();
            fetchPage();
        });
    }
}
