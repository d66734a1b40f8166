import QtQuick 2.15
import Fields 1.0
FormData {
    onComplete: function (response) { console.log("FormData: " + response); }
    onFailed: function (status, response) { console.log("FormData: failed with status " + status + ": " + response); }
}
