import QtQuick 2.15
import QtQuick.Window 2.15

// Stores a password and then holds the GUI thread in a blocking request to the address
// given by --hold= until the test answers, so a signal sent meanwhile finds the write still
// waiting for the event loop. --check-password= reports whether the stored one matches and
// quits.
Window {
    width: 120
    height: 80
    visible: true

    function option(name) {
        var args = c_window.getArguments().split(" ");
        for (var i = 0; i < args.length; ++i) {
            if (args[i].indexOf(name + "=") === 0)
                return args[i].substring(name.length + 1);
        }
        return "";
    }

    Timer {
        id: quitter
        interval: 0
        onTriggered: Qt.quit()
    }

    Component.onCompleted: {
        var expected = option("--check-password");
        if (expected !== "") {
            console.log("password stored:" + (c_window.getSetting("password") === expected));
            quitter.start();
            return;
        }
        var password = option("--write-password");
        if (password === "")
            return;
        c_window.setSetting("username", "termination-" + password);
        c_window.setSetting("password", password);
        console.log("password write requested");
        var hold = option("--hold");
        if (hold === "")
            return;
        var request = new XMLHttpRequest();
        request.open("GET", hold, false);
        request.send();
        console.log("released");
    }
}
