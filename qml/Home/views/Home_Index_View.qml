import QtQuick 2.15

Rectangle {
    property var view: null
    width: 430
    height: 700
    color: "#ffffff"
}
