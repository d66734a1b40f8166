import QtQuick 2.15
import Fields 1.0
FormData {
    onComplete: console.log("FormData: " + response)
    onFailed: console.log("FormData: failed with status " + status + ": " + response)
}
