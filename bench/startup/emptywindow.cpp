// The baseline: the smallest Qt Quick program with a window of Mirava's size.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick 2.15\n"
                    "import QtQuick.Window 2.15\n"
                    "Window { visible: true; width: 430; height: 700 }\n");
    if (engine.rootObjects().isEmpty())
        return -1;
    return app.exec();
}
