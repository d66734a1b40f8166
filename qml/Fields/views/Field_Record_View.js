// The field views by field type. The text view's behaviour serves every type but the file;
// the others differ only in their page.
define(["Fields/views/Field_Text_View", "Fields/views/Field_File_View"], function (Field_Text_View, Field_File_View) {
    function kind(type, page, templateName) {
        return Field_Text_View.extend({
            TAG: "Field_Record_View." + type,
            templateName: templateName,
            page: "qrc:/Fields/views/" + page + ".qml"
        });
    }
    return {
        text: Field_Text_View,
        textarea: kind("textarea", "Field_TextArea_View", "App_Fields_Textarea"),
        number: kind("number", "Field_Number_View", "App_Fields_Number"),
        email: kind("email", "Field_Email_View", "App_Fields_Email"),
        select: kind("select", "Field_Select_View", "App_Fields_Select"),
        checkbox: kind("checkbox", "Field_CheckBox_View", "App_Fields_Checkbox"),
        slider: kind("slider", "Field_Slider_View", "App_Fields_Slider"),
        file: Field_File_View
    };
});
