import QtQuick 2.15

Rectangle {
    property var view: null
    implicitWidth: 430
    implicitHeight: 700
    color: "#ffffff"
}
