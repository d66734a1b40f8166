import QtQuick 2.15

// The host bridge as the script layer sees it: settings in memory, no cameras.
QtObject {
    property var settings: ({})
    signal callFromURL(string result)
    function getSetting(key) { return settings[key] === undefined ? "" : String(settings[key]); }
    function setSetting(key, value) { settings[key] = value; }
    function enumerateDevices() { return "[\n]\n"; }
    function getArguments() { return "Mirava"; }
    function setPhoto(item, name) { return ""; }
}
