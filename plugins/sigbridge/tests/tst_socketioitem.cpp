// The Router plugin and its SocketIO item against the official socket.io server.
#include "socketioitem.h"
#include "testserver.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QMetaMethod>
#include <QPluginLoader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtTest>

// What the item raised, received queued on this thread as a native receiver must.
struct Seen {
    QStringList connected, disconnected;
    // One entry per message: namespace, event name, payload text.
    QList<QStringList> messages;
    // The lambdas keep a pointer to this Seen, so it has to stay alive and in place while queued
    // calls can still arrive. Nothing is recorded until the event loop of the context's thread
    // runs, which is why the tests wait with QTRY_COMPARE.
    void attach(SocketIOItem *item, QObject *context)
    {
        QObject::connect(item, &SocketIOItem::socketConnect, context, [this](QString n) { connected << n; }, Qt::QueuedConnection);
        QObject::connect(item, &SocketIOItem::socketDisconnect, context, [this](QString n) { disconnected << n; }, Qt::QueuedConnection);
        QObject::connect(item, &SocketIOItem::socketMessage, context,
                         [this](QString n, QString e, QString m) { messages << QStringList{n, e, m}; }, Qt::QueuedConnection);
    }
};

class TestSocketIOItem : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs init() and cleanup() around each test function and each data row, so every row
    // starts its own server run.
    void init() { QVERIFY(m_server.start()); }
    void cleanup() { m_server.kill(); }

    void registration()
    {
        QPluginLoader loader(QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")) + "/Router/libsigbridge.so");
        QVERIFY2(loader.load(), qPrintable(loader.errorString()));
        QCOMPARE(loader.metaData().value("IID").toString(), QString("org.qt-project.Qt.QQmlExtensionInterface/1.0"));
        QCOMPARE(loader.metaData().value("className").toString(), QString("RouterDeclarative"));
        QCOMPARE(loader.metaData().value("MetaData").toObject().value("uri").toArray(), QJsonArray{"Router"});
        auto *plugin = qobject_cast<QQmlExtensionPlugin *>(loader.instance());
        QVERIFY(plugin);
        // The expectation has to be set before the call that prints the message; the test fails if
        // the message never appears.
        QTest::ignoreMessage(QtDebugMsg, "Unsupported URI given to load location QML plugin: Elsewhere");
        plugin->registerTypes("Elsewhere");

        QQmlEngine engine;
        engine.addImportPath(QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")));
        QQmlComponent c(&engine);
        c.setData("import Router 1.0\nSocketIO {}", QUrl());
        // Declared after the engine, so the object is destroyed before the engine it was created
        // in.
        std::unique_ptr<QObject> o(c.create());
        QVERIFY2(o, qPrintable(c.errorString()));
        const QMetaObject *mo = o->metaObject();
        // The object's own meta-object may be one that QML put on top of the C++ class, so walk up
        // to the class whose methods are compared.
        while (mo && QByteArray(mo->className()) != "SocketIOItem")
            mo = mo->superClass();
        QVERIFY(mo);
        // moc puts signals first and then the invokable methods, each group in declaration order.
        // A new signal therefore shifts the list and the limit of 3 used below.
        const QList<QByteArray> expected = {
            "socketConnect(QString)", "socketDisconnect(QString)", "socketMessage(QString,QString,QString)",
            "connect(QString)", "disconnect(QString)", "on(QString,QString)", "emit(QString,QString,QString)",
            "emitEach(QString,QString,QString)", "holdUntilAuthorised(QString)", "authorise(QString,QString,QString)"};
        // Subtracting the offset leaves out inherited methods, so an extra invokable in the class
        // fails here as well as a missing one.
        QCOMPARE(mo->methodCount() - mo->methodOffset(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QMetaMethod m = mo->method(mo->methodOffset() + i);
            QCOMPARE(m.methodSignature(), expected[i]);
            QCOMPARE(m.methodType(), i < 3 ? QMetaMethod::Signal : QMetaMethod::Method);
        }
        // QML signal handlers can use these parameters by name, so renaming one in the header
        // would break scripts.
        QCOMPARE(QByteArray(mo->method(mo->methodOffset() + 2).parameterNames().join(',')), QByteArray("nsp,name,message"));
        QCOMPARE(o->property("reconnectionDelay").toInt(), 5000);
        QCOMPARE(o->property("reconnectionDelayMax").toInt(), 25000);
        QCOMPARE(o->property("maxIncomingBytes").toInt(), 64 * 1024 * 1024);
        auto *item = qobject_cast<QQuickItem *>(o.get());
        QVERIFY(item && !item->flags().testFlag(QQuickItem::ItemHasContents));
        // The timer already runs before connect() is called, so its early ticks rely on
        // keepAlive() doing nothing while there is no connection.
        QTimer *timer = o->findChild<QTimer *>();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 30000);
        QVERIFY(!timer->isSingleShot());
    }

    void emitConvertsJsonText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sent");
        QTest::newRow("object, order kept") << R"({"b":1,"a":[true,null,"x"]})" << R"([{"b":1,"a":[true,null,"x"]}])";
        QTest::newRow("empty text") << "" << "[null]";
        QTest::newRow("not json") << "{oops" << "[null]";
        QTest::newRow("integer") << "-42" << "[-42]";
        QTest::newRow("double") << "0.25" << "[0.25]";
        QTest::newRow("string") << R"("s")" << R"(["s"])";
        // An object shaped like a binary placeholder has no attachment to refer to, so it gives no
        // value and the argument list is empty rather than [null].
        QTest::newRow("placeholder") << R"({"_placeholder":true,"num":0})" << "[]";
        // One more than the largest signed 64-bit integer, 9223372036854775807.
        QTest::newRow("between 2^63 and 2^64") << "9223372036854775808" << "[]";
        // Past the unsigned 64-bit range the number becomes a double, and the expected text is how
        // JavaScript prints 2^64: rounded to the shortest digits that identify it.
        QTest::newRow("above 2^64") << "18446744073709551616" << "[18446744073709552000]";
    }
    void emitConvertsJsonText()
    {
        QFETCH(QString, message);
        QFETCH(QString, sent);
        SocketIOItem item;
        item.connect(m_server.url());
        // Sent without waiting for the connection and without on() for the namespace, so the event
        // has to be kept until it can go out.
        item.emit("/e", "ev", message);
        QVERIFY(m_server.waitForCount("event", "/e", 1));
        const QJsonObject e = m_server.entries("event", "/e").first();
        QCOMPARE(e.value("event").toString(), QString("ev"));
        QCOMPARE(e.value("argsText").toString(), sent);
    }

    // Each value of a list as its own event, in order after what was emitted before it;
    // text that is not a list sends nothing and says so, and what follows still goes.
    void emitEachSendsEveryValue()
    {
        SocketIOItem item;
        item.connect(m_server.url());
        item.emit("/l", "ev", R"({"n":0})");
        item.emitEach("/l", "ev", R"([{"n":1},"two",null])");
        // Set before emitEach() because the text is parsed on the client's thread, and the warning
        // can come at any moment after the call.
        QTest::ignoreMessage(QtWarningMsg, "socket.io: the events ev on /l are not a list, nothing sent");
        item.emitEach("/l", "ev", R"({"n":9})");
        item.emit("/l", "ev", R"({"n":3})");
        // Five events: one from the first emit(), three from the list, none from the object that
        // is not a list, and one from the last emit().
        QVERIFY(m_server.waitForCount("event", "/l", 5));
        QStringList sent;
        for (const QJsonObject &e : m_server.entries("event", "/l"))
            sent << e.value("argsText").toString();
        QCOMPARE(sent, (QStringList{R"([{"n":0}])", R"([{"n":1}])", R"(["two"])", "[null]", R"([{"n":3}])"}));
    }

    void incomingPayloadTexts_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << "[\"plain \\\"text\\\"\"]" << "plain \"text\"";
        // Keys out of alphabetical order and an escaped control character show that the object's
        // text is passed on as received, not sorted or rewritten.
        QTest::newRow("object b before a") << "[{\"b\":{\"d\":1,\"c\":2},\"a\":\"\\u0001\"}]" << "{\"b\":{\"d\":1,\"c\":2},\"a\":\"\\u0001\"}";
        // In this and the following rows the flag is the numeric value of the message kind.
        // Scripts see these numbers, so reordering the enumeration would change what they receive.
        QTest::newRow("integer") << "[5]" << R"({"success":false,"name":"k","flag":0})";
        QTest::newRow("double") << "[5.5]" << R"({"success":false,"name":"k","flag":1})";
        QTest::newRow("binary") << R"([{"$binary":"AA=="}])" << R"({"success":false,"name":"k","flag":3})";
        QTest::newRow("array") << "[[1,2]]" << R"({"success":false,"name":"k","flag":4})";
        QTest::newRow("boolean") << "[true]" << R"({"success":false,"name":"k","flag":6})";
        QTest::newRow("null") << "[null]" << R"({"success":false,"name":"k","flag":7})";
        // A missing argument is reported exactly like an explicit null, with flag 7.
        QTest::newRow("no argument") << "[]" << R"({"success":false,"name":"k","flag":7})";
        QTest::newRow("second argument ignored") << R"(["one","two"])" << "one";
    }
    void incomingPayloadTexts()
    {
        QFETCH(QString, args);
        QFETCH(QString, text);
        SocketIOItem item;
        Seen seen;
        seen.attach(&item, this);
        item.on("/m", "k");
        item.on("/m", "k"); // a second registration replaces the first
        item.connect(m_server.url());
        // Wait for the join first: an event the server emits before it would find no one in the
        // namespace.
        QTRY_COMPARE(seen.connected, QStringList{"/m"});
        m_server.command(QString(R"({"cmd":"emit","nsp":"/m","event":"k","args":%1})").arg(args));
        // Sent after the registered event, so the count of one below also shows that an event
        // without on() is not raised.
        m_server.command(QString(R"({"cmd":"emit","nsp":"/m","event":"unregistered","args":[1]})"));
        QTRY_COMPARE(seen.messages.size(), 1);
        // The count is already one here; the pause gives a duplicate from the double registration,
        // or the unregistered event, time to show up.
        QTest::qWait(50);
        QCOMPARE(seen.messages.size(), 1);
        QCOMPARE(seen.messages[0], (QStringList{"/m", "k", text}));
    }

    void disconnectOneNamespace()
    {
        SocketIOItem item;
        Seen seen;
        seen.attach(&item, this);
        // Registered without the leading slash, yet reported and disconnected below as "/one":
        // both spellings mean the same namespace.
        item.on("one", "x");
        item.on("/two", "x");
        item.connect(m_server.url());
        // Only the count is compared, since the two joins may be reported in either order.
        QTRY_COMPARE(seen.connected.size(), 2);
        item.disconnect("/one");
        QTRY_COMPARE(seen.disconnected, QStringList{"/one"});
        // A message on the other namespace after the disconnect shows that leaving one does not
        // close the shared connection.
        m_server.command(R"({"cmd":"emit","nsp":"/two","event":"x","args":["still here"]})");
        QTRY_COMPARE(seen.messages.size(), 1);
        QCOMPARE(seen.messages[0], (QStringList{"/two", "x", "still here"}));
        QVERIFY(m_server.waitForCount("leave", "/one", 1));
        QCOMPARE(m_server.entries("leave", "/two").size(), 0);
    }

    void keepAliveOnlyWhileOpen()
    {
        SocketIOItem item;
        Seen seen;
        seen.attach(&item, this);
        item.keepAlive(); // not connected: nothing, not even queued
        item.on("/z", "x");
        item.connect(m_server.url());
        QTRY_COMPARE(seen.connected, QStringList{"/z"});
        // Proving that nothing was sent needs something later that does arrive. Once the marker is
        // in the server's log, an event queued by the earlier keepAlive() should have been there
        // too.
        item.emit("/z", "marker", "");
        QVERIFY(m_server.waitForCount("event", "/z", 1));
        QCOMPARE(m_server.entries("join", "/").size(), 0);
        QCOMPARE(m_server.entries("event", "/").size(), 0);
        item.keepAlive();
        QVERIFY(m_server.waitForCount("event", "/", 1));
        const QJsonObject e = m_server.entries("event", "/").first();
        QCOMPARE(e.value("event").toString(), QString("2"));
        // The keep-alive event has no arguments at all, unlike an emit() with empty text, which
        // sends [null].
        QCOMPARE(e.value("argsText").toString(), QString("[]"));
        QCOMPARE(m_server.entries("leave").size(), 0); // the server kept the connection
    }

    // Passes by not crashing: the item is deleted right after the server is told to emit, so the
    // message can arrive before, during or after the destruction. Three rounds give the timing a
    // chance to vary.
    void destroyedWhileMessagesArrive()
    {
        for (int round = 0; round < 3; ++round) {
            auto *item = new SocketIOItem;
            Seen seen;
            seen.attach(item, this);
            item->on("/f", "flood");
            item->connect(m_server.url());
            QTRY_COMPARE(seen.connected.size(), 1);
            m_server.command(R"({"cmd":"emit","nsp":"/f","event":"flood","args":["a"]})");
            delete item;
            // Calls already queued to the test object outlive the item and write into seen, so
            // they are run before seen goes out of scope.
            QCoreApplication::processEvents();
        }
    }

private:
    // One object serves all tests, but it is started and killed around each, so tests ask for
    // url() anew instead of storing it.
    TestServer m_server;
};

QTEST_MAIN(TestSocketIOItem)
#include "tst_socketioitem.moc"
