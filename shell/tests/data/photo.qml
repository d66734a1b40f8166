import QtQuick 2.15

Item {
    width: 40
    height: 30
    property string photo: ""

    function shoot() {
        picture.grabToImage(function (result) {
            photo = c_window.setPhoto(result, "photo");
        });
    }

    Row {
        id: picture
        Rectangle { width: 10; height: 10; color: "red" }
        Rectangle { width: 10; height: 10; color: "blue" }
    }
}
