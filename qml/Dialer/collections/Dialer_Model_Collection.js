// The calls of this run, in order of arrival; never read from the server.
define(["underscore", "App/collections/App_Base_Collection", "Dialer/models/Dialer_Record_Model"],
function (_, App_Base_Collection, Dialer_Record_Model) {
    return App_Base_Collection.extend({
        TAG: "Dialer_Model_Collection",
        model: Dialer_Record_Model,
        path: "/dialers"
    });
});
