import QtQuick 2.15
import QtQuick.Controls 2.15
import Firebase 1.0
import FontAwesome 1.0
import ProgressBar 1.0
import Access 1.0

// The sign-in page: looping background video, logo, one button per sign-in method.
Item {
    id: page
    implicitWidth: 430
    implicitHeight: 700
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("auth.index.screen")

    property var view: null
    property bool appleVisible: false
    property alias progress: progress
    property alias auth: firebaseAuth
    property alias messaging: firebaseMessaging
    property alias phoneContainer: phoneContainer
    property alias agreement: agreement
    // Why the last sign-in failed, in plain words; empty when there is nothing to say.
    property string message: ""
    property var data_i18n: ({
        "auth.index.loading": qsTrId("auth.index.loading"),
        "auth.index.login": qsTrId("auth.index.login"),
        "auth.index.unreachable": qsTrId("auth.index.unreachable"),
        "auth.index.noanswer": qsTrId("auth.index.noanswer"),
        "auth.index.refused": qsTrId("auth.index.refused"),
        "auth.index.failed": qsTrId("auth.index.failed")
    })

    // The video (and the media framework behind it) exists only while it is wanted, so a
    // sign-in that goes straight through never loads it.
    property bool videoWanted: false
    readonly property bool videoShows: videoLoader.item !== null && videoLoader.item.shows

    function playVideo() {
        videoWanted = true;
        if (videoLoader.item)
            videoLoader.item.play();
    }
    function stopVideo() { videoWanted = false; }

    FirebaseAuth {
        id: firebaseAuth
        onDidSignIn: function (result) { page.view.singIn(result); }
        onPhoneCodeSent: function (verification_id) {
            var phone = page.view.modals.phone;
            if (phone && phone.model)
                phone.model.set("verification_id", verification_id);
        }
        onPhoneFailed: function (error) { console.log("Auth_Index_View.onPhoneFailed: " + error); }
    }

    FirebaseMessaging {
        id: firebaseMessaging
        onMessage: function (json) { console.log("Auth_Index_View.onMessage: " + json); }
    }

    // White behind a playing video; dark when the video cannot play (no server, no media
    // support), so that the white buttons and the agreement stay readable.
    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: page.videoShows ? "#ffffff" : "#1e2227"
    }

    Loader {
        id: videoLoader
        anchors.fill: parent
        active: page.videoWanted
        source: "qrc:/Auth/views/Auth_Background_Video.qml"
        onLoaded: item.source = page.view ? page.view.appmodel.get("media_host") + "/media/background.mp4" : ""
    }

    Image {
        id: logo
        width: 150
        height: 150
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -153
        source: "qrc:/item_480x480.png"
        fillMode: Image.PreserveAspectFit
    }

    Item {
        id: buttons
        width: 210
        height: 200
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 180

        Auth_Method_Button {
            objectName: "apple"
            y: 0
            visible: page.appleVisible
            color: "#3f3f3f"
            glyph: "\uf179"
            label: qsTrId("auth.index.apple")
            onClicked: page.view.apple()
        }
        Auth_Method_Button {
            objectName: "google"
            y: 50
            color: "#cf4231"
            glyph: "\uf1a0"
            label: qsTrId("auth.index.google")
            onClicked: page.view.google()
        }
        Auth_Method_Button {
            objectName: "facebook"
            y: 100
            color: "#3b5998"
            glyph: "\uf09a"
            label: qsTrId("auth.index.facebook")
            onClicked: page.view.facebook()
        }
        Auth_Method_Button {
            objectName: "phone"
            y: 150
            color: "#21b54b"
            glyph: "\uf095"
            label: qsTrId("auth.index.phone")
            onClicked: page.view.phone()
        }
        Text {
            y: 185
            width: parent.width
            height: 40
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: "#737373"
            text: "-o-"
        }
        Auth_Method_Button {
            objectName: "anonymous"
            y: 220
            color: "#ffb400"
            glyph: "\uf21b"
            label: qsTrId("auth.index.anonymous")
            onClicked: page.view.anonymous()
        }
    }

    Rectangle {
        objectName: "message"
        width: 300
        height: messageText.implicitHeight + 16
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: logo.bottom
        anchors.topMargin: 10
        radius: 7
        color: "#b3261e"
        visible: page.message !== ""

        Text {
            id: messageText
            anchors.fill: parent
            anchors.margins: 8
            color: "#ffffff"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            textFormat: Text.PlainText
            text: page.message
        }
    }

    // The phone form ends above the agreement, which stays light on the page's dark or
    // video background: over the white form it could not be read.
    Item {
        id: phoneContainer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: agreement.top
        anchors.bottomMargin: 10
    }

    Text {
        id: agreement
        width: 300
        height: 60
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 40
        color: "#fcfcfc"
        // A dark outline keeps the light text readable over the light parts of the video.
        style: Text.Outline
        styleColor: "#99000000"
        font.italic: true
        font.pixelSize: 11
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.StyledText
        linkColor: "#fcfcfc"
        text: qsTrId("auth.index.agree").replace(/%1/g, page.view ? page.view.appmodel.get("web_url") : "")
        onLinkActivated: function (link) { Qt.openUrlExternally(link); }
    }

    ProgressBar {
        id: progress
        anchors.fill: parent
        visible: false
        z: 10
    }
}
