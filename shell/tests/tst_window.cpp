// The host bridge in one process: member order, settings, the password without a
// credential store, cameras, the file-open filter and photos.
#include "cameralist.h"
#include "window.h"

#include <QCameraInfo>
#include <QFile>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QMetaMethod>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

// Exercises Window and CameraList inside the test's own process, against the real settings file of
// an isolated home. What one Window writes is read back by a second one or straight from the file,
// which shows that a value went through the disk and not just through the object. The tests share
// that file, the environment and the list of warnings, so they clear or restore what they depend
// on. This macro lets camera vectors travel as a column of test data.
Q_DECLARE_METATYPE(QVector<CameraList::Camera>)

namespace {
// Filled by collect() for the whole run; a test that counts warnings has to clear it first.
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Notes warnings and hands every message on, so Qt Test still sees and prints them as usual.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/Mirava/Mirava.conf");
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    // The two names come before the first Window, because Qt derives the default settings file
    // from them: Mirava/Mirava.conf, the path that settingsFile() reads.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Mirava"));
        QCoreApplication::setApplicationName(QStringLiteral("Mirava"));
        QVERIFY2(qEnvironmentVariable("HOME").startsWith(QStringLiteral("/tmp/")), "runs only in an isolated home");
        previousHandler = qInstallMessageHandler(collect);
    }

    // Fixes the order, the signatures and the kinds of the members that QML sees. A new, renamed
    // or moved member fails here and has to be entered in the list on purpose.
    void metaObjectOrder()
    {
        const QMetaObject &meta = Window::staticMetaObject;
        const QList<QByteArray> expected = {
            "callFromURL(QString)", "enumerateDevices()", "setSetting(QString,QString)",
            "getSetting(QString)", "setArguments(QString)", "getArguments()",
            "setPhoto(QQuickItemGrabResult*,QString)"};
        // methodCount() includes what is inherited from QObject; methodOffset() is the index of
        // the first member of Window itself.
        QCOMPARE(meta.methodCount() - meta.methodOffset(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaMethod method = meta.method(meta.methodOffset() + i);
            QCOMPARE(method.methodSignature(), expected.at(i));
            QCOMPARE(method.methodType(), i == 0 ? QMetaMethod::Signal : QMetaMethod::Method);
        }
        Window window;
        // Looked up after a Window exists, so a registration made in its constructor counts.
        QVERIFY(QMetaType::type("QQuickItemGrabResult*") != QMetaType::UnknownType);
    }

    // Through a real QML engine, as the interface calls it, and back from a new bridge.
    void settingsRoundTrip()
    {
        {
            Window window;
            // Declared after the window, so destroyed before it: the engine never holds a context
            // property whose object is gone.
            QQmlEngine engine;
            engine.rootContext()->setContextProperty(QStringLiteral("c_window"), &window);
            QQmlComponent component(&engine);
            // The strict comparison in the QML text demands an empty string for an unknown key;
            // undefined or null would fail. "search" is written twice, to show that an empty text
            // replaces an earlier value.
            component.setData("import QtQml 2.15\n"
                              "QtObject {\n"
                              "  property bool absentIsEmptyText: c_window.getSetting('never_written') === ''\n"
                              "  Component.onCompleted: {\n"
                              "    c_window.setSetting('username', 'viewer');\n"
                              "    c_window.setSetting('search', '{\"page\":2,\"q\":\"añil\"}');\n"
                              "    c_window.setSetting('is_firsttime', 'false');\n"
                              "    c_window.setSetting('search', '');\n"
                              "    c_window.setArguments('/bin/Mirava --res_id=7');\n"
                              "  }\n"
                              "}\n", QUrl());
            // create() runs Component.onCompleted before it returns, so the settings are written
            // by now. The caller owns the object; null means the QML didn't load.
            QScopedPointer<QObject> object(component.create());
            QVERIFY2(object, qPrintable(component.errorString()));
            QCOMPARE(object->property("absentIsEmptyText").toBool(), true);
            QCOMPARE(window.getArguments(), QStringLiteral("/bin/Mirava --res_id=7"));
        }
        Window later;
        QCOMPARE(later.getSetting(QStringLiteral("username")), QStringLiteral("viewer"));
        QCOMPARE(later.getSetting(QStringLiteral("is_firsttime")), QStringLiteral("false"));
        QCOMPARE(later.getSetting(QStringLiteral("search")), QString(""));
        // The arguments belong to one Window and aren't saved, so a new one starts without them.
        QCOMPARE(later.getArguments(), QString());
        // Quotes and a letter outside ASCII have to come back unchanged.
        later.setSetting(QStringLiteral("search"), QStringLiteral("{\"q\":\"añil\"}"));
        QCOMPARE(later.getSetting(QStringLiteral("search")), QStringLiteral("{\"q\":\"añil\"}"));
        QVERIFY(readAll(settingsFile()).contains("username=viewer"));
    }

    // A program ended right after a change (SIGTERM, a crash) keeps it: the file has it
    // while the bridge that wrote it still lives.
    void settingOnDiskAtOnce()
    {
        // Still alive when the file is read, so a write put off until the destructor would fail
        // the test.
        Window window;
        window.setSetting(QStringLiteral("is_firsttime"), QStringLiteral("seen-at-once"));
        QVERIFY2(readAll(settingsFile()).contains("is_firsttime=seen-at-once"), readAll(settingsFile()).constData());
    }

    // This test runs without a session bus: the store is unreachable.
    void passwordWithoutStore()
    {
        // With a bus that works the password could reach a keyring, and the last check, that a new
        // Window knows none, would no longer hold.
        QCOMPARE(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        warnings.clear();
        {
            Window window;
            window.setSetting(QStringLiteral("password"), QStringLiteral("n0-store-s3cret"));
            QCOMPARE(window.getSetting(QStringLiteral("password")), QStringLiteral("n0-store-s3cret"));
            // A second change, so that the count below shows one warning for two writes and not
            // one per write.
            window.setSetting(QStringLiteral("password"), QStringLiteral("n0-store-s3cret-2"));
            QCOMPARE(window.getSetting(QStringLiteral("password")), QStringLiteral("n0-store-s3cret-2"));
            // The failure is reported later, from the event loop, hence the retrying macro. The
            // password has to be readable both before and after that report.
            QTRY_COMPARE(warnings.filter(QStringLiteral("Credential store")).size(), 1);
            QCOMPARE(window.getSetting(QStringLiteral("password")), QStringLiteral("n0-store-s3cret-2"));
        }
        const QByteArray plain = readAll(settingsFile());
        // "n0-store" begins both passwords, so one search covers the two; the next line rules out
        // the key as well.
        QVERIFY(!plain.contains("n0-store"));
        QVERIFY(!plain.contains("password"));
        for (const QString &line : qAsConst(warnings))
            QVERIFY(!line.contains(QStringLiteral("n0-store")));
        // The password lived in the first Window's memory alone and is gone with it.
        Window later;
        QCOMPARE(later.getSetting(QStringLiteral("password")), QString());
    }

    void cameraList_data()
    {
        QTest::addColumn<QVector<CameraList::Camera>>("cameras");
        QTest::addColumn<QString>("json");
        // An empty list still has its line breaks; the text is compared exactly, not as parsed
        // JSON.
        QTest::newRow("none") << QVector<CameraList::Camera>() << QStringLiteral("[\n]\n");
        // The id is the device name's UTF-8 bytes in hex: "/dev" begins 2f646576, and "á" gives
        // c3a1. The second "/dev/video0" gets "-2" at the end, so equal names still differ. An
        // empty description stays as an empty label.
        QTest::newRow("several")
            << QVector<CameraList::Camera>{
                   {QStringLiteral("/dev/video0"), QStringLiteral("Integrated Camera: Integrated C")},
                   {QStringLiteral("cámara"), QStringLiteral("Cámara \"frontal\"")},
                   {QStringLiteral("/dev/video0"), QStringLiteral("Integrated Camera: Integrated C")},
                   {QStringLiteral("カメラ"), QString()}}
            << QStringLiteral(
                   "[\n"
                   "    {\n"
                   "        \"deviceId\": \"/dev/video0\",\n"
                   "        \"id\": \"2f6465762f766964656f30\",\n"
                   "        \"label\": \"Integrated Camera: Integrated C\"\n"
                   "    },\n"
                   "    {\n"
                   "        \"deviceId\": \"cámara\",\n"
                   "        \"id\": \"63c3a16d617261\",\n"
                   "        \"label\": \"Cámara \\\"frontal\\\"\"\n"
                   "    },\n"
                   "    {\n"
                   "        \"deviceId\": \"/dev/video0\",\n"
                   "        \"id\": \"2f6465762f766964656f30-2\",\n"
                   "        \"label\": \"Integrated Camera: Integrated C\"\n"
                   "    },\n"
                   "    {\n"
                   "        \"deviceId\": \"カメラ\",\n"
                   "        \"id\": \"e382abe383a1e383a9\",\n"
                   "        \"label\": \"\"\n"
                   "    }\n"
                   "]\n");
    }

    void cameraList()
    {
        QFETCH(QVector<CameraList::Camera>, cameras);
        QFETCH(QString, json);
        QCOMPARE(CameraList::toJson(cameras), json);
    }

    // Names that the old Latin-1 ids folded together ("?" for every non-Latin letter).
    void cameraIdsAreDistinct()
    {
        const QVector<CameraList::Camera> cameras{
            {QStringLiteral("カメラ"), QString()}, {QStringLiteral("камера"), QString()},
            {QStringLiteral("???"), QString()}, {QStringLiteral("カメラ"), QString()}};
        const QJsonArray list = QJsonDocument::fromJson(CameraList::toJson(cameras).toUtf8()).array();
        QSet<QString> ids;
        for (const QJsonValue &camera : list)
            ids.insert(camera.toObject().value(QStringLiteral("id")).toString());
        // Three different names and one repeat must give four ids; any two that fall together
        // shrink the set.
        QCOMPARE(ids.size(), cameras.size());
        // The same list has to give the same ids again; a counter kept between calls would fail
        // here.
        QCOMPARE(CameraList::toJson(cameras), CameraList::toJson(cameras));
    }

    void testCameraOnlyWithTheTestSources()
    {
        // A null value means the variable wasn't set, which differs from set but empty. The end of
        // the test uses that to restore it exactly, as later tests read the camera list too.
        const QByteArray saved = qgetenv("MIRAVA_CAPTURE_SOURCE");
        qunsetenv("MIRAVA_CAPTURE_SOURCE");
        const auto has = [](const QVector<CameraList::Camera> &cameras) {
            for (const CameraList::Camera &camera : cameras)
                if (camera.deviceName == QLatin1String("test"))
                    return true;
            return false;
        };
        QVERIFY(!has(CameraList::available()));
        qputenv("MIRAVA_CAPTURE_SOURCE", "test");
        const QVector<CameraList::Camera> withTest = CameraList::available();
        QVERIFY(has(withTest));
        // The test camera comes after the machine's own, so those keep their places.
        QCOMPARE(withTest.last().description, QStringLiteral("Test camera"));
        if (saved.isNull())
            qunsetenv("MIRAVA_CAPTURE_SOURCE");
        else
            qputenv("MIRAVA_CAPTURE_SOURCE", saved);
    }

    void enumerateDevicesOfThisMachine()
    {
        Window window;
        // Holds on a machine without cameras as well: both sides are then the empty list.
        QCOMPARE(window.enumerateDevices(), CameraList::toJson(CameraList::available()));
    }

    // The list read without the media framework names what the framework itself finds.
    void camerasAsTheMediaFrameworkSeesThem()
    {
        QStringList ours, framework;
        for (const CameraList::Camera &camera : CameraList::available())
            ours << camera.deviceName + QLatin1Char('|') + camera.description;
        for (const QCameraInfo &info : QCameraInfo::availableCameras())
            framework << info.deviceName() + QLatin1Char('|') + info.description();
        // Compares the order too, not just the set of cameras.
        QCOMPARE(ours, framework);
    }

    void fileOpenFilter_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("empty url swallowed") << QUrl() << QStringList();
        QTest::newRow("sign-in link") << QUrl(QStringLiteral("mirava://auth/abc"))
                                      << QStringList{QStringLiteral("mirava://auth/abc")};
        // The signal carries the readable form: %20 becomes a blank and the bytes %C3%B1 become
        // "ñ".
        QTest::newRow("pretty-decoded") << QUrl(QStringLiteral("mirava://auth/a%20b%C3%B1"))
                                        << QStringList{QStringLiteral("mirava://auth/a bñ")};
    }

    void fileOpenFilter()
    {
        QFETCH(QUrl, url);
        QFETCH(QStringList, emitted);
        Window window;
        qApp->installEventFilter(&window);
        QSignalSpy spy(&window, &Window::callFromURL);
        QFileOpenEvent event(url);
        // First the filter is called directly. True means the event is used up, also for an empty
        // address, which emits nothing.
        QVERIFY(window.eventFilter(qApp, &event));
        QFileOpenEvent posted(url);
        // The same address again, now through the application, which shows that the installed
        // filter is reached. So one link is expected twice in the spy.
        QVERIFY(QCoreApplication::sendEvent(qApp, &posted));
        QStringList got;
        for (const QList<QVariant> &arguments : qAsConst(spy))
            got << arguments.at(0).toString();
        QStringList twice = emitted + emitted;
        QCOMPARE(got, twice);

        // Other events must pass on, or the filter would swallow the application's whole traffic.
        // The spy's count has to stay as it was.
        QEvent other(QEvent::User);
        QVERIFY(!window.eventFilter(qApp, &other));
        QCOMPARE(spy.size(), twice.size());
    }

    void photo()
    {
        Window window;
        // Without a grab result there is no picture, and the answer is an empty text.
        QCOMPARE(window.setPhoto(nullptr, QStringLiteral("photo")), QString());

        QQuickView view;
        // Set before the source, since the QML looks the name up while it loads.
        view.rootContext()->setContextProperty(QStringLiteral("c_window"), &window);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(SHELL_TEST_DATA "/photo.qml")));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        // An item can be grabbed only once its window is really shown, so wait for that before
        // shooting.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.rootObject();
        QMetaObject::invokeMethod(root, "shoot");
        // The grab finishes later, in the event loop, and the picture then appears in the root's
        // property.
        QTRY_VERIFY(!root->property("photo").toString().isEmpty());
        const QImage image = QImage::fromData(QByteArray::fromBase64(root->property("photo").toString().toLatin1()), "PNG");
        // The picture must be 20 by 10, red at x = 3 and blue at x = 15: a mirrored or wrongly
        // scaled grab would show.
        QCOMPARE(image.size(), QSize(20, 10));
        QCOMPARE(QColor(image.pixel(3, 3)), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(15, 3)), QColor(Qt::blue));
    }
};

// Unlike the other test programs here, this one needs a GUI application, for the view in photo().
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
