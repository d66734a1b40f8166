// The plugin's boundary: registration, the backend search, forwarding, and the stream item.
#include "rtcmediastream.h"
#include "rtcpeerconnection.h"
#include "rtcpeerconnectionplugininterface.h"
#include "rtcpeerconnectionwrapperinterface.h"

#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QThread>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <functional>
#include <iterator>

// Tests the QML module and its backend search from the outside, with plugin folders built in a
// temporary directory. A test that opens a connection first sets the application's library paths,
// because the backend is looked up along them; the paths are process-wide and stay until they are
// set again. With the fake backend the tests read back recorded calls and counters, and with the
// real one they check captures, descriptions and error reports. QML documents are compiled from
// strings, so the same operations are driven both from C++ and through the declared QML types.
// Signals may come from another thread, so results are mostly awaited with the event loop running.
class TestMediaBridge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void registrationAndOtherUri();
    void searchOrderFirstImplementationWins();
    void searchLoadsOnlyTheBackendAndKeepsIt();
    void noBackendIsHarmless();
    void operationsAndSignalsCrossTheBoundary();
    void streamItemSourceRules();
    void streamItemWithoutStream();
    void missingCameraFallsBackToTestPattern_data();
    void missingCameraFallsBackToTestPattern();
    void badInputIsLoggedAndDropped();

private:
    QString binDir() const { return QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")); }
    // With the variable unset this is an empty path, which does not exist, so initTestCase() fails
    // before any test runs.
    QString fakeBackend() const { return QString::fromLocal8Bit(qgetenv("MIRAVA_FAKE_BACKEND")); }
    // A folder holding `files` in a "mediaservice" subfolder; returns the folder.
    QString pluginFolder(const QString &name, const QStringList &files);
    // The caller owns the returned object, which is null if the QML did not compile. Callers
    // declare the engine before the pointer that holds the object, so the object is destroyed
    // first.
    QObject *create(QQmlEngine &engine, const QByteArray &qml);
    void useFakeBackendOnly();

    // Lives as long as the test object, not one test: a folder made by one test is still there,
    // with its contents, when a later test asks for the same name.
    QTemporaryDir m_tmp;
};

void TestMediaBridge::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Without this check pluginFolder() would write a junk file in place of the missing library,
    // and the later tests would fail with "no backend" instead of the real cause.
    QVERIFY2(QFile::exists(fakeBackend()), "the fake backend fixture is built");
}

// May be called again with the same name, as is done for "fake" and "real": mkpath() accepts an
// existing folder and QFile::copy() does not overwrite, so the first copy stays in use. A test
// that alters its folder needs a name of its own.
QString TestMediaBridge::pluginFolder(const QString &name, const QStringList &files)
{
    const QString dir = m_tmp.filePath(name);
    QDir().mkpath(dir + "/mediaservice");
    for (const QString &file : files) {
        const QString target = dir + "/mediaservice/" + QFileInfo(file).fileName();
        if (QFile::exists(file))
            QFile::copy(file, target);
        else { // a stray file that is no library at all
            QFile junk(target);
            junk.open(QIODevice::WriteOnly);
            junk.write("not a plugin");
        }
    }
    return dir;
}

QObject *TestMediaBridge::create(QQmlEngine &engine, const QByteArray &qml)
{
    QQmlComponent component(&engine);
    // The text comes from memory; the URL only names the document in error messages and serves as
    // the base for relative paths.
    component.setData(qml, QUrl("qrc:/tst.qml"));
    QObject *object = component.create();
    if (!object)
        qWarning() << component.errorString();
    return object;
}

void TestMediaBridge::useFakeBackendOnly()
{
    // Replaces the whole list rather than adding to it. Qt's own plugin folder is still searched
    // first, as searchOrderFirstImplementationWins() checks, so the fake is found only because
    // that folder holds no implementation.
    QCoreApplication::setLibraryPaths({ pluginFolder("fake", { fakeBackend() }) });
}

void TestMediaBridge::registrationAndOtherUri()
{
    QPluginLoader loader(binDir() + "/RTCPeerConnection/libmediabridge.so");
    QCOMPARE(loader.metaData().value("IID").toString(), QStringLiteral("org.qt-project.Qt.QQmlExtensionInterface/1.0"));
    // The URI may stand inside the "MetaData" object or at the top level of the metadata; the
    // inner one is used unless it is empty.
    QCOMPARE(loader.metaData().value("MetaData").toObject().value("URI").toString().isEmpty()
                 ? loader.metaData().value("URI").toString() : loader.metaData().value("MetaData").toObject().value("URI").toString(),
             QStringLiteral("RTCPeerConnection"));
    auto *plugin = qobject_cast<QQmlExtensionPlugin *>(loader.instance());
    QVERIFY2(plugin, qPrintable(loader.errorString()));
    // ignoreMessage() does more than silence the line: the test fails if the message never comes.
    // It has to be set before the call that logs it.
    QTest::ignoreMessage(QtDebugMsg, "Unsupported URI given to load location QML plugin: Elsewhere");
    plugin->registerTypes("Elsewhere");

    useFakeBackendOnly();
    QQmlEngine engine;
    engine.addImportPath(binDir());
    // The connection is no visual item, so it hangs on a property, while the stream item is a
    // child and can be found by its object name.
    QScopedPointer<QObject> root(create(engine, "import QtQuick 2.15\nimport RTCPeerConnection 1.0\n"
                                                "Item { property var c: RTCPeerConnection {}\n RTCMediaStream { objectName: 's' } }"));
    QVERIFY(root);
    // inherits() compares class names through the meta-object, so the test needs no header for the
    // QML classes.
    QVERIFY(root->property("c").value<QObject *>()->inherits("RTCDeclarativePeerConnection"));
    QVERIFY(root->findChild<QQuickItem *>("s")->inherits("RTCDeclarativeMediaStream"));
    // The module also answers an import at 5.15 (the types stay at 1.0).
    QScopedPointer<QObject> later(create(engine, "import QtQuick 2.15\nimport RTCPeerConnection 5.15\nItem {}"));
    QVERIFY(later);
    // Registered under its own name only.
    for (const char *type : { "RTCPeerConnection", "RTCMediaStream" }) {
        // qmlTypeId() gives -1 for an unknown type. The check has to come after the imports above,
        // which register the types, or the first line would fail; the second shows that the
        // refused call left nothing behind.
        QVERIFY2(qmlTypeId("RTCPeerConnection", 1, 0, type) != -1, type);
        QVERIFY2(qmlTypeId("Elsewhere", 1, 0, type) == -1, type);
    }
}

void TestMediaBridge::searchOrderFirstImplementationWins()
{
    // Qt's own media plugins and stray files load or fail, provide no interface and are
    // passed over; the first folder with an implementation wins over a later one.
    const QString qtMedia = QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/mediaservice/libgstmediaplayer.so";
    // "README" names no existing file, so pluginFolder() writes junk under that name. The same
    // would happen to the Qt library if it were not installed, and the folder would still offer no
    // implementation.
    const QString first = pluginFolder("order-a", { "README", qtMedia });
    const QString second = pluginFolder("order-b", { fakeBackend() });
    const QString third = pluginFolder("order-c", { binDir() + "/mediaservice/libmirava_gstwebrtc.so" });
    QCoreApplication::setLibraryPaths({ first, second, third });

    const QStringList dirs = RTCPeerConnection::backendDirectories();
    // Qt's plugin folder comes first although it is not in the list set above; the library paths
    // follow in their given order, each with "/mediaservice" added.
    QCOMPARE(dirs.first(), QDir::cleanPath(QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/mediaservice"));
    QCOMPARE(dirs.mid(1), QStringList({ first + "/mediaservice", second + "/mediaservice", third + "/mediaservice" }));

    RTCPeerConnection connection;
    QVERIFY(connection.pluginInterface());
    // The third folder holds a working backend too, so the class name shows which folder was
    // chosen, not merely that something was found.
    QCOMPARE(connection.pluginInterface()->metaObject()->className(), "FakeBackend");

    // Without the second folder the search has to run again and reach the third. An answer kept
    // from the first search would still name the fake here.
    QCoreApplication::setLibraryPaths({ first, third });
    RTCPeerConnection real;
    QVERIFY(real.pluginInterface());
    QCOMPARE(real.pluginInterface()->metaObject()->className(), "GstWebRTCPlugin");
}

void TestMediaBridge::searchLoadsOnlyTheBackendAndKeepsIt()
{
    // Qt's media plugins are told apart by their metadata; none of them is loaded.
    const QString qtMedia = QLibraryInfo::location(QLibraryInfo::PluginsPath) + "/mediaservice/libgstaudiodecoder.so";
    const QString folder = pluginFolder("metadata", { qtMedia, fakeBackend() });
    QCoreApplication::setLibraryPaths({ folder });
    RTCPeerConnection first;
    QVERIFY(first.pluginInterface());
    // Loaders for the same file share its state, so this new one, which loads nothing itself, can
    // tell whether the search loaded the library. The question is put to the copy in the test's
    // folder, as that is the path the search saw.
    QVERIFY2(!QPluginLoader(folder + "/mediaservice/libgstaudiodecoder.so").isLoaded(),
             "a plugin of another interface is not loaded");
    // The answer is kept while the folders stay the same: no rescan per connection.
    QVERIFY(QFile::remove(folder + "/mediaservice/" + QFileInfo(fakeBackend()).fileName()));
    RTCPeerConnection second;
    // The backend's file is gone by now, so another scan of the folder would find nothing; an
    // equal pointer can only be the kept answer.
    QCOMPARE(second.pluginInterface(), first.pluginInterface());
}

void TestMediaBridge::noBackendIsHarmless()
{
    QCoreApplication::setLibraryPaths({ pluginFolder("empty", { "README" }) });
    // Each ignoreMessage() covers one message. The QML connection below needs its own, since a
    // search without a result is reported again for the next connection even though the folders
    // are the same.
    QTest::ignoreMessage(QtDebugMsg, "Unsupported plugin given to load: RTCPeerConnectionPluginInterface");
    RTCPeerConnection connection;
    QVERIFY(!connection.pluginInterface());
    QVERIFY(!connection.connectionObject());
    QSignalSpy candidates(&connection, &RTCPeerConnection::iceCandidate);
    // None of these calls has a backend or a connection object to go to, and some get null or
    // empty input. Getting through them without a crash is the check.
    connection.createOffer();
    connection.createAnswer();
    connection.getUserMedia("{\"audio\":true}");
    connection.addMediaStream(nullptr);
    connection.addIceCandidate("{}");
    connection.setRemoteDescription("{}");
    connection.close();

    // The QML object exists anyway and its operations do nothing.
    QQmlEngine engine;
    engine.addImportPath(binDir());
    QTest::ignoreMessage(QtDebugMsg, "Unsupported plugin given to load: RTCPeerConnectionPluginInterface");
    QScopedPointer<QObject> root(create(engine, "import QtQuick 2.15\nimport RTCPeerConnection 1.0\n"
                                                "RTCPeerConnection { Component.onCompleted: { createOffer(); "
                                                "getUserMedia('{}'); addMediaStream(null); close() } }"));
    QVERIFY(root);
    // Runs the event loop for a moment, so that a signal queued by the calls above would be
    // counted before the comparison with zero.
    QTest::qWait(50);
    QCOMPARE(candidates.count(), 0);
}

void TestMediaBridge::operationsAndSignalsCrossTheBoundary()
{
    useFakeBackendOnly();
    QQmlEngine engine;
    engine.addImportPath(binDir());
    // The handlers write each signal into one list, so the test can compare the order of different
    // signals as well as their contents. iceServers is set while the object is created, hence
    // before run() makes the first call.
    QScopedPointer<QObject> root(create(engine,
        "import QtQuick 2.15\nimport RTCPeerConnection 1.0\n"
        "RTCPeerConnection {\n"
        "  iceServers: '[{\"urls\":\"stun:127.0.0.1:3478\"}]'\n"
        "  property var log: []\n"
        "  property var got: null\n"
        "  onLocalDescription: log.push('description ' + event)\n"
        "  onIceCandidate: log.push('candidate ' + event)\n"
        "  onAddStream: { got = stream; log.push('stream ' + stream.id) }\n"
        "  onError: log.push('error ' + failure)\n"
        "  function run() {\n"
        "    getUserMedia('{\"audio\":true}'); createOffer(); createAnswer();\n"
        "    addIceCandidate('{\"candidate\":\"c\"}'); setRemoteDescription('{\"type\":\"answer\"}'); }\n"
        "}"));
    QVERIFY(root);
    QMetaObject::invokeMethod(root.data(), "run");
    // The retry keeps the event loop running, which a signal queued from another thread needs to
    // be delivered.
    QTRY_COMPARE(root->property("log").toStringList().size(), 3);
    // The candidate came from another thread and was delivered here, after the rest.
    QCOMPARE(root->property("log").toStringList(),
             QStringList({ "stream fake-stream", "description {\"type\":\"offer\",\"sdp\":\"v=0\"}",
                           "candidate {\"candidate\":\"candidate:1\"}" }));
    QObject *stream = root->property("got").value<QObject *>();
    QVERIFY(stream);
    // invokeMethod() matches parameters by type name, so the stream is passed as the declared
    // QMediaObject pointer and not as the QObject pointer it was read as.
    QMetaObject::invokeMethod(root.data(), "addMediaStream", Q_ARG(QMediaObject *, qobject_cast<QMediaObject *>(stream)));
    QMetaObject::invokeMethod(root.data(), "removeMediaStream", Q_ARG(QMediaObject *, qobject_cast<QMediaObject *>(stream)));
    QMetaObject::invokeMethod(root.data(), "close");
    // A failure raised on the backend's thread reaches QML as the declared signal.
    QTRY_COMPARE(root->property("log").toStringList().size(), 4);
    QCOMPARE(root->property("log").toStringList().at(3),
             QStringLiteral("error {\"operation\":\"close\",\"message\":\"fake\"}"));

    auto *core = root->findChild<RTCPeerConnection *>();
    QVERIFY(core);
    // A QPointer turns null when its object is destroyed, so after the owner has gone the test can
    // tell an object that was handed back from one that was deleted.
    QPointer<QObject> connection = core->connectionObject();
    // The whole list is compared, so a call that is lost, doubled, reordered or forwarded with
    // altered text fails the test.
    QCOMPARE(connection->property("calls").toStringList(),
             QStringList({ "iceServers [{\"urls\":\"stun:127.0.0.1:3478\"}]",
                           "getUserMedia {\"audio\":true}", "createOffer", "createAnswer",
                           "addIceCandidate {\"candidate\":\"c\"}", "setRemoteDescription {\"type\":\"answer\"}",
                           "addMediaStream fake-stream", "removeMediaStream fake-stream", "close" }));
    // Its owner gone, the connection object is handed back to the backend.
    QVERIFY(!connection->property("released").toBool());
    root.reset();
    // Must come before the property is read: it proves that the object outlived its owner.
    QVERIFY(connection);
    QVERIFY(connection->property("released").toBool());
}

void TestMediaBridge::streamItemSourceRules()
{
    useFakeBackendOnly();
    QQmlEngine engine;
    engine.addImportPath(binDir());
    QScopedPointer<QObject> root(create(engine,
        "import QtQuick 2.15\nimport RTCPeerConnection 1.0\n"
        "Item {\n"
        "  property var streams: []\n"
        "  property int levels: 0\n"
        "  property var item: RTCMediaStream { onAudioVisualizer: levels++ }\n"
        "  RTCPeerConnection { id: c; onAddStream: streams.push(arguments[0]) }\n"
        "  function capture() { c.getUserMedia('{\"video\":true}') }\n"
        "}"));
    QVERIFY(root);
    // Two captures give two separate streams, needed below to tell the item's old source from its
    // new one.
    QMetaObject::invokeMethod(root.data(), "capture");
    QMetaObject::invokeMethod(root.data(), "capture");
    QTRY_COMPARE(root->property("streams").toList().size(), 2);
    QObject *a = root->property("streams").toList().at(0).value<QObject *>();
    QObject *b = root->property("streams").toList().at(1).value<QObject *>();
    auto *item = root->property("item").value<QQuickItem *>();

    item->setProperty("source", QVariant::fromValue(a));
    item->setProperty("source", QVariant::fromValue(a));
    QMetaObject::invokeMethod(a, "emitLevel", Q_ARG(QString, "{\"decibels\":0.8}"));
    QCOMPARE(root->property("levels").toInt(), 1); // the same source twice connects once

    item->setProperty("source", QVariant::fromValue<QObject *>(nullptr));
    QMetaObject::invokeMethod(item, "start");
    QMetaObject::invokeMethod(item, "stop");
    QCOMPARE(a->property("starts").toInt(), 1); // null keeps acting on the previous stream
    QCOMPARE(a->property("stops").toInt(), 1);
    bool audio = false;
    QMetaObject::invokeMethod(item, "getAudioTracks", Q_RETURN_ARG(bool, audio));
    QVERIFY(audio);

    item->setProperty("source", QVariant::fromValue(b));
    QMetaObject::invokeMethod(a, "emitLevel", Q_ARG(QString, "{\"decibels\":0.8}"));
    QMetaObject::invokeMethod(b, "emitLevel", Q_ARG(QString, "{\"decibels\":0.8}"));
    // The counter goes from 1 to 2 for two emissions: b's counts and a's does not. If the item
    // were still connected to a, it would read 3.
    QCOMPARE(root->property("levels").toInt(), 2); // only the stream now shown counts

    delete item; // destruction stops the stream it acts on
    QCOMPARE(b->property("stops").toInt(), 1);
    // a's only stop is the explicit one above, so neither changing the source to b nor deleting
    // the item stopped a.
    QCOMPARE(a->property("stops").toInt(), 1);
}

// Sets no library paths, because no connection is created here and the item alone needs no
// backend.
void TestMediaBridge::streamItemWithoutStream()
{
    QQmlEngine engine;
    engine.addImportPath(binDir());
    QScopedPointer<QObject> root(create(engine,
        "import QtQuick 2.15\nimport RTCPeerConnection 1.0\n"
        "RTCMediaStream { property var answers: [hasMediaSource(), getAudioTracks(), getVideoTracks()]\n"
        "  Component.onCompleted: { start(); stop(); initRecord('{}'); stopRecord(); source = null } }"));
    QVERIFY(root);
    QCOMPARE(root->property("answers").toList(), QVariantList({ false, false, false }));
    // A stream destroyed under the item leaves it harmless.
    auto *gone = new QObject;
    // A plain object with none of a stream's methods is enough here: what counts is that the item
    // notices its deletion, after which start() does nothing and source reads as null.
    root->setProperty("source", QVariant::fromValue(gone));
    delete gone;
    QMetaObject::invokeMethod(root.data(), "start");
    QVERIFY(!root->property("source").value<QObject *>());
}

void TestMediaBridge::missingCameraFallsBackToTestPattern_data()
{
    QTest::addColumn<QString>("deviceId");
    QTest::newRow("absent device") << "/dev/video97";
    // The quote and the exclamation mark have a meaning in GStreamer's pipeline syntax. The row
    // expects the whole string to end in the same fallback as an absent device.
    QTest::newRow("not a device node") << "/dev/null\" ! filesrc location=/etc/passwd";
    QTest::newRow("empty, no camera here") << "";
}

void TestMediaBridge::missingCameraFallsBackToTestPattern()
{
    QFETCH(QString, deviceId);
    // An empty id names no particular device, so on a machine with a camera the capture could open
    // it, and the fallback message expected below would not come.
    if (deviceId.isEmpty() && QFile::exists("/dev/video0"))
        QSKIP("this machine has a camera");
    QCoreApplication::setLibraryPaths({ pluginFolder("real", { binDir() + "/mediaservice/libmirava_gstwebrtc.so" }) });
    RTCPeerConnection connection;
    QSignalSpy streams(&connection, &RTCPeerConnection::addStream);
    QTest::ignoreMessage(QtDebugMsg, "Camera unavailable, using the test pattern");
    const QJsonObject video { { "mediaSource", "camera" }, { "deviceId", deviceId },
                              { "mandatory", QJsonObject { { "maxWidth", 160 }, { "maxHeight", 120 }, { "maxFrameRate", 15 } } } };
    connection.getUserMedia(QString::fromUtf8(QJsonDocument(QJsonObject { { "audio", false }, { "video", video } }).toJson()));
    QTRY_COMPARE(streams.count(), 1);
    auto *stream = streams.at(0).at(0).value<RTCMediaStream *>();
    QVERIFY(stream->getVideoTracks());
    QVERIFY(!stream->getAudioTracks());
    QTRY_VERIFY(stream->property("frameCount").toInt() > 0); // the pattern runs
    stream->stop();
}

void TestMediaBridge::badInputIsLoggedAndDropped()
{
    QCoreApplication::setLibraryPaths({ pluginFolder("real", { binDir() + "/mediaservice/libmirava_gstwebrtc.so" }) });
    RTCPeerConnection connection;
    QSignalSpy streams(&connection, &RTCPeerConnection::addStream);
    QSignalSpy descriptions(&connection, &RTCPeerConnection::localDescription);
    QSignalSpy errors(&connection, &RTCPeerConnection::error);
    // Each row holds the expected log line, the operation named in the error and the call itself.
    // The rows run on one connection, so their order matters: createAnswer() finds no remote offer
    // because the three descriptions before it were refused.
    const struct { const char *log; const char *operation; std::function<void()> call; } cases[] = {
        { "RTCPeerConnection.setRemoteDescription: not a session description", "setRemoteDescription",
          [&] { connection.setRemoteDescription("not json"); } },
        { "RTCPeerConnection.setRemoteDescription: not a session description", "setRemoteDescription",
          [&] { connection.setRemoteDescription("{\"type\":\"rollback\",\"sdp\":\"v=0\"}"); } },
        { "RTCPeerConnection.setRemoteDescription: not a session description", "setRemoteDescription",
          [&] { connection.setRemoteDescription("{\"type\":\"offer\",\"sdp\":42}"); } },
        { "RTCPeerConnection.getUserMedia: constraints ask for nothing", "getUserMedia", [&] { connection.getUserMedia("{}"); } },
        { "RTCPeerConnection.getUserMedia: constraints ask for nothing", "getUserMedia", [&] { connection.getUserMedia("[1"); } },
        { "RTCPeerConnection.createAnswer: no remote offer", "createAnswer", [&] { connection.createAnswer(); } },
        { "RTCPeerConnection.addMediaStream: only local captures can be sent", "addMediaStream",
          [&] { connection.addMediaStream(nullptr); } },
        { "RTCPeerConnection.removeMediaStream: the stream is not sent on this connection", "removeMediaStream",
          [&] { connection.removeMediaStream(nullptr); } },
    };
    // Each failure is logged and reported, in order, as {operation, message}.
    QStringList expected;
    for (const auto &c : cases) {
        QTest::ignoreMessage(QtDebugMsg, c.log);
        c.call();
        expected << QString::fromLatin1(c.operation);
    }
    // Waits for one error per row; comparing the names afterwards also catches a report that came
    // for the wrong operation or out of order.
    QTRY_COMPARE(errors.count(), int(std::size(cases)));
    QStringList reported;
    for (const QList<QVariant> &e : qAsConst(errors)) {
        const QJsonObject failure = QJsonDocument::fromJson(e.at(0).toString().toUtf8()).object();
        QVERIFY(!failure.value("message").toString().isEmpty());
        reported << failure.value("operation").toString();
    }
    QCOMPARE(reported, expected);
    // The next part counts from zero again, so its single error cannot be mistaken for one from
    // the table.
    errors.clear();
    // A candidate that would smuggle lines into the SDP is refused once it is applied.
    connection.addIceCandidate("{\"candidate\":\"candidate:1 1 udp 1 1.2.3.4 5 typ host\\r\\na=evil\",\"sdpMLineIndex\":0}");
    // Expected only from here on, because the candidate given above is held until a remote
    // description is set. The doubled backslashes leave JSON escapes, which become real line
    // breaks when parsed.
    QTest::ignoreMessage(QtDebugMsg, "RTCPeerConnection.addIceCandidate: not an ICE candidate");
    // A minimal offer of four lines with no media section. It is accepted itself, so the one error
    // that follows belongs to the held candidate.
    connection.setRemoteDescription(QStringLiteral("{\"type\":\"offer\",\"sdp\":\"v=0\\r\\no=- 1 0 IN IP4 0.0.0.0\\r\\n"
                                                   "s=-\\r\\nt=0 0\\r\\n\"}"));
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(QJsonDocument::fromJson(errors.at(0).at(0).toString().toUtf8()).object().value("operation").toString(),
             QStringLiteral("addIceCandidate"));
    // The spy has watched from the start: neither the refused getUserMedia() calls nor the offer
    // without media produced a stream.
    QCOMPARE(streams.count(), 0);
    // The connection still works afterwards.
    connection.close();
    // close() does not end the use of the object: an offer asked for after it must still arrive. A
    // count of exactly 1 also shows that no earlier call produced a local description.
    connection.createOffer();
    QTRY_COMPARE(descriptions.count(), 1);
    connection.close();
}

int main(int argc, char **argv)
{
    // Created before any test runs, since QGuiApplication finds its platform plugin through the
    // library paths that the tests later replace. A plain QCoreApplication would not do for Qt
    // Quick items.
    QGuiApplication app(argc, argv);
    TestMediaBridge test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediabridge.moc"
