// The phone form's record: the chosen country's code, the number, and the code the user
// received. The form checks nothing; the identity component refuses what is no number.
define(["underscore", "backbone", "Auth/models/Auth_Country_Codes"], function (_, Backbone, countries) {
    return Backbone.Model.extend({
        TAG: "Auth_Phone_Model",
        defaults: {
            phone: "",
            country_code: "1",
            verification_id: "",
            verification_code: "",
            network: "phone"
        },

        initialize: function (attributes, options) {
            this.appmodel = options && options.appmodel;
        },

        number: function () {
            return "+" + String(this.get("country_code")) + String(this.get("phone"));
        },

        fields: function (page) {
            var appmodel = this.appmodel;
            var label = function (name) { return appmodel.t("auth.phone.field.label." + name, page); };
            return [
                { name: "country_code", type: "select", value: this.get("country_code"), options: countries,
                  "data-module": "Auth", "data-label": label("country_code") },
                { name: "phone", type: "number", value: this.get("phone"),
                  "data-module": "Auth", "data-label": label("phone") },
                { name: "verification_code", type: "text", value: this.get("verification_code"),
                  "data-module": "Auth", "data-label": label("verification_code") }
            ];
        }
    });
});
