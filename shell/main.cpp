/*
 * Starts the program with its root QML document, which is read from the Qt resources, and returns
 * the routine's exit code.
 */
#include "startup.h"

#include <QUrl>

int main(int argc, char *argv[])
{
    return Startup::run(argc, argv, QUrl(QStringLiteral("qrc:/App/views/App_Index_view.qml")));
}
