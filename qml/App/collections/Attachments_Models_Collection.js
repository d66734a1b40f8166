define(["underscore", "App/collections/App_Base_Collection", "App/models/Attachment_Record_Model"],
function (_, App_Base_Collection, Attachment_Record_Model) {
    return App_Base_Collection.extend({
        TAG: "Attachments_Models_Collection",
        model: Attachment_Record_Model,

        // A listed match answers at once; otherwise the attachment is read from the server.
        getModel: function (attributes, callback) {
            return this.findOrFetch(attributes, callback);
        }
    });
});
