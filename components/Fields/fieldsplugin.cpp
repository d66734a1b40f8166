/*
 * Registers the file helper and the form as the QML types File and FormData, version 1.0.
 */
#include "fieldsplugin.h"
#include "fieldsfile.h"
#include "fieldsformdata.h"

#include <QtQml>

void FieldsPlugin::registerTypes(const char *uri)
{
    qmlRegisterType<FieldsFile>(uri, 1, 0, "File");
    qmlRegisterType<FieldsFormData>(uri, 1, 0, "FormData");
}
