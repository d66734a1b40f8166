import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    width: 120
    height: 80
    visible: true
    title: qsTrId("app.index.title")

    Connections {
        target: c_window
        function onCallFromURL(result) {
            console.log("callFromURL:" + result);
        }
    }

    Timer {
        id: quitter
        interval: 0
        onTriggered: Qt.quit()
    }

    Component.onCompleted: {
        console.log("title:" + title);
        console.log("arguments:" + c_window.getArguments());
        console.log("version:" + Qt.application.version);
        var request = new XMLHttpRequest();
        request.open("GET", Qt.resolvedUrl("root.qml"), false);
        request.send();
        console.log("local file read:" + (request.responseText.indexOf("local file read") >= 0));
        if (c_window.getArguments().split(" ").indexOf("--quit") >= 0)
            quitter.start();
    }
}
