// The built module as the program's engine finds it: bin/Firebase with its qmldir and plugin.
#include <QGuiApplication>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtTest>

class TestFirebasePlugin : public QObject
{
    Q_OBJECT
private slots:
    // Has to run first: the import registers the types for the whole process, and
    // otherUriIsRefused expects to find them.
    void importCreatesTheThreeTypes();
    void otherUriIsRefused();

private:
    // An unset variable gives an empty string, and the plugin is then looked for at
    // "/Firebase/libmetricsbridge.so".
    QString binDir() const { return QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")); }
};

void TestFirebasePlugin::importCreatesTheThreeTypes()
{
    QQmlEngine engine;
    // The engine looks for the module in a directory named after its URI below this path, here
    // Firebase.
    engine.addImportPath(binDir());
    QQmlComponent component(&engine);
    // onEnabled reads the signal's parameter by its name, result, so renaming that parameter in
    // C++ breaks the handler.
    component.setData("import QtQuick 2.15\nimport Firebase 1.0\n"
                      "Item { property var items: [auth, messaging, analytics]\n"
                      "  property string echo\n"
                      "  FirebaseAuth { id: auth }\n FirebaseMessaging { id: messaging }\n"
                      "  FirebaseAnalytics { id: analytics; onEnabled: parent.echo = result }\n"
                      "  Component.onCompleted: analytics.enable('{\"ga_session_id\":\"kept\"}') }",
                      QUrl("qrc:/tst.qml"));
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    const QVariantList items = root->property("items").toList();
    QCOMPARE(items.size(), 3);
    const char *classes[] = { "FirebaseAuthItem", "FirebaseMessagingItem", "FirebaseAnalyticsItem" };
    for (int i = 0; i < 3; ++i)
        QVERIFY(items.at(i).value<QObject *>()->inherits(classes[i]));
    // Needs no waiting: Component.onCompleted runs before create() returns, and enabled is emitted
    // within enable().
    QCOMPARE(root->property("echo").toString(), QStringLiteral("{\"ga_session_id\":\"kept\"}"));
}

void TestFirebasePlugin::otherUriIsRefused()
{
    QPluginLoader loader(binDir() + QStringLiteral("/Firebase/libmetricsbridge.so"));
    // The metadata is read from the file without loading the library; instance() below is what
    // loads it.
    QCOMPARE(loader.metaData().value("IID").toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface/1.0"));
    QCOMPARE(loader.metaData().value("URI").toString(), QStringLiteral("Firebase"));
    auto *plugin = qobject_cast<QQmlExtensionPlugin *>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    // The test also fails if this line is not logged.
    QTest::ignoreMessage(QtDebugMsg, "Unsupported URI given to load location QML plugin: Elsewhere");
    plugin->registerTypes("Elsewhere");
    // Nothing may be registered under the other name (the import of the first test has
    // registered them under their own).
    for (const char *type : { "FirebaseAuth", "FirebaseMessaging", "FirebaseAnalytics" }) {
        // qmlTypeId gives -1 for a type that is not registered.
        QVERIFY2(qmlTypeId("Firebase", 1, 0, type) != -1, type);
        QVERIFY2(qmlTypeId("Elsewhere", 1, 0, type) == -1, type);
    }
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestFirebasePlugin test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firebase_plugin.moc"
