import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.15
import Access 1.0

// The first-run introduction: three swipeable pages and the "Start now" button.
Item {
    id: page
    implicitWidth: 320
    implicitHeight: 480
    Accessible.role: Accessible.Pane
    Accessible.name: qsTrId("onboarding.index.screen")

    property var view: null
    property alias content: content
    property alias swipe: swipe

    function start() {
        if (view)
            view.start();
    }

    Item {
        id: content
        anchors.fill: parent
        visible: false

        // The messages are dark text: they need a light page behind them.
        Rectangle {
            anchors.fill: parent
            color: "#ffffff"
        }

        SwipeView {
            id: swipe
            anchors.fill: parent
            currentIndex: 0
            clip: true

            Onboarding_Page {
                picture: "qrc:/onboarding_page2.png"
                title: qsTrId("onboarding.index.title1")
                message: qsTrId("onboarding.index.msg1")
            }
            Onboarding_Page {
                picture: "qrc:/onboarding_page1.png"
                title: qsTrId("onboarding.index.title2")
                message: qsTrId("onboarding.index.msg2")
            }
            Onboarding_Page {
                picture: "qrc:/onboarding_page3.png"
                title: qsTrId("onboarding.index.title3")
                message: qsTrId("onboarding.index.msg3")
            }
        }

        PageIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 100
            count: swipe.count
            currentIndex: swipe.currentIndex
        }

        Rectangle {
            id: startButton
            objectName: "start"
            width: 200
            height: 40
            radius: 20
            z: 1
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 50
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#f7af46" }
                GradientStop { position: 1.0; color: "#f9843f" }
            }

            Text {
                anchors.centerIn: parent
                color: "#ffffff"
                font.bold: true
                font.pointSize: 11
                font.letterSpacing: 0.1
                text: qsTrId("onboarding.index.start")
            }

            MouseArea {
                anchors.fill: parent
                onClicked: page.start()
            }
            FocusButton {
                name: qsTrId("onboarding.index.start")
                onActivated: page.start()
            }
        }
    }
}
