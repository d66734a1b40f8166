// The connection check of the connection-state screen: a POST of nothing to /state.
define(["App/models/App_Base_Record"], function (App_Base_Record) {
    return App_Base_Record.extend({
        TAG: "State_Record_Model",
        path: "/state",
        defaults: {}
    });
});
