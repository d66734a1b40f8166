// The client against the official socket.io server (server.js) on loopback.
#include "recorder.h"
#include "sioclient.h"
#include "sioengine.h"
#include "siojson.h"
#include "testserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Turns JSON text into an argument list. The text must be a valid array, because the parse result
// is used unchecked; a scalar would give an empty list.
std::vector<SioMessage::Ptr> args(const char *json)
{
    SioMessage::Ptr value;
    std::string error;
    SioJson::parse(std::string(json), &value, &error, SioJson::Options());
    return value->items();
}

// The arguments as the server's text, which keeps the member order that a comparison through
// QJsonObject would lose.
QString argsJson(const QJsonObject &entry)
{
    return entry.value("argsText").toString();
}
}

class TestSioClient : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so every one starts with a
    // fresh server and an empty entry list.
    void init()
    {
        QVERIFY(m_server.start());
    }
    // Also runs after a failed test, so no server is left over for the next.
    void cleanup()
    {
        m_server.kill();
    }

    void namespacesShareOneConnection()
    {
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.connect(m_server.url());
        client.connect(m_server.url()); // a second connect reuses the connection
        client.emit("/7", "setAuthSocket", args(R"([{"connect.sid":"s7"}])"));
        // Given without its slash on purpose: the entry is looked up as "/8" below.
        client.emit("8", "setAuthSocket", args(R"([{"connect.sid":"s8"}])"));
        // The empty namespace matches all, so this waits for one event from each of the two.
        QVERIFY(m_server.waitForCount("event", QString(), 2));
        const QList<QJsonObject> joins = m_server.entries("join");
        QCOMPARE(joins.size(), 2);
        // Equal conn values show that both namespaces were joined over the same connection.
        QCOMPARE(joins[0].value("conn"), joins[1].value("conn"));
        QCOMPARE(argsJson(m_server.entries("event", "/7").value(0)), QString(R"([{"connect.sid":"s7"}])"));
        QCOMPARE(argsJson(m_server.entries("event", "/8").value(0)), QString(R"([{"connect.sid":"s8"}])"));
        // The listeners run on the client's thread and may lag behind what the server reports,
        // hence a retrying comparison.
        QTRY_COMPARE(rec.opened().size(), 2);
        QVERIFY(client.isOpen());
    }

    void eventsBeforeTheJoinGoOutInOrder()
    {
        SioClient client;
        // A listener that sends at once still comes after what waited.
        client.setOpenListener([&client](const QString &nsp) { client.emit(nsp, "seq", {SioMessage::integer(50)}); });
        // These take the values 0 to 49 and the open listener adds 50, which makes 51 events. If
        // order is kept, event i carries the value i.
        for (int i = 0; i < 50; ++i)
            client.emit("/q", "seq", {SioMessage::integer(i)});
        client.connect(m_server.url());
        QVERIFY(m_server.waitForCount("event", "/q", 51));
        const QList<QJsonObject> events = m_server.entries("event", "/q");
        for (int i = 0; i < 51; ++i)
            QCOMPARE(events[i].value("args").toArray().at(0).toInt(), i);
        // Fifty waiting events must lead to a single join.
        QCOMPARE(m_server.entries("join", "/q").size(), 1);
    }

    // Each row gives the arguments the server sends, the kind the client must see and the value as
    // text. Kind -1 stands for an event without arguments.
    void incomingKinds_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text"); // the value's json() or string, "" for scalars
        QTest::newRow("integer") << "[5]" << int(SioMessage::Integer) << "5";
        QTest::newRow("negative double") << "[-1.5]" << int(SioMessage::Double) << "-1.5";
        // The quote and the é travel as JSON escapes and must arrive decoded.
        QTest::newRow("string") << "[\"t\\\"ext\\u00e9\"]" << int(SioMessage::String) << "t\"ext\u00e9";
        // In the script's commands this object stands for bytes in base64, here 00 01 02, and the
        // client must receive them as a binary value.
        QTest::newRow("binary") << R"([{"$binary":"AAEC"}])" << int(SioMessage::Binary) << "AAEC";
        QTest::newRow("array") << R"([[1,"a",{"x":null}]])" << int(SioMessage::Array) << R"([1,"a",{"x":null}])";
        // The member b precedes a, so any sorting on the way would change the text.
        QTest::newRow("object b before a") << R"([{"b":1,"a":{"z":[true],"y":"\n"}}])" << int(SioMessage::Object)
                                           << R"({"b":1,"a":{"z":[true],"y":"\n"}})";
        QTest::newRow("boolean") << "[false]" << int(SioMessage::Boolean) << "false";
        QTest::newRow("null") << "[null]" << int(SioMessage::Null) << "null";
        QTest::newRow("no argument") << "[]" << -1 << "";
    }
    void incomingKinds()
    {
        QFETCH(QString, sent);
        QFETCH(int, kind);
        QFETCH(QString, text);
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.on("/k", "kind", rec.handler());
        client.connect(m_server.url());
        // The server can reach the client in this namespace only after the join, so the command
        // has to wait for it.
        QTRY_COMPARE(rec.opened(), QStringList{"/k"});
        // As text: a QJsonObject would sort the members.
        m_server.command(QString(R"({"cmd":"emit","nsp":"/k","event":"kind","args":%1})").arg(sent));
        QTRY_COMPARE(rec.count(), 1);
        const Recorder::Event e = rec.events().front();
        QCOMPARE(e.nsp, QString("/k"));
        QCOMPARE(e.name, QString("kind"));
        // Without arguments there is no value to look at, and front() below needs one.
        if (kind < 0) {
            QVERIFY(e.args.empty());
            return;
        }
        QCOMPARE(int(e.args.size()), 1);
        const SioMessage &m = *e.args.front();
        QCOMPARE(int(m.kind()), kind);
        // Scalars are turned back into text from their own getter, which also proves that the
        // right field was filled. Arrays, objects and null go through json().
        switch (m.kind()) {
        case SioMessage::Integer: QCOMPARE(QString::number(m.toInt()), text); break;
        case SioMessage::Double: QCOMPARE(QString::number(m.toDouble()), text); break;
        case SioMessage::String: QCOMPARE(QString::fromStdString(m.toString()), text); break;
        case SioMessage::Binary: QCOMPARE(QString(m.toBinary().toBase64()), text); break;
        case SioMessage::Boolean: QCOMPARE(QString(m.toBool() ? "true" : "false"), text); break;
        default: QCOMPARE(QString::fromStdString(m.json()), text); break;
        }
    }

    // Sends one value of each kind in a single event, then checks that reserved event names never
    // reach the server.
    void outgoingKinds()
    {
        SioClient client;
        client.connect(m_server.url());
        std::vector<SioMessage::Ptr> all = {
            SioMessage::integer(-7), SioMessage::floating(2.5), SioMessage::string("é\"\n"),
            SioMessage::binary(QByteArray("\x00\x01\xff", 3)),
            SioMessage::array({SioMessage::integer(1), SioMessage::null()}),
            SioMessage::object({{"b", SioMessage::boolean(true)}, {"a", SioMessage::binary("xy")}}),
            SioMessage::boolean(false), SioMessage::null()};
        client.emit("/out", "all", all);
        for (const char *reserved : {"connect", "connect_error", "disconnect", "disconnecting", "newListener", "removeListener"})
            client.emit("/out", reserved, {}); // would cost the whole connection
        // Sent last as a marker: events keep their order, so when this is the second to arrive,
        // none of the reserved names went out before it.
        client.emit("/out", "none", {});
        QVERIFY(m_server.waitForCount("event", "/out", 2));
        const QList<QJsonObject> events = m_server.entries("event", "/out");
        QCOMPARE(argsJson(events[0]),
                 QString::fromUtf8("[-7,2.5,\"é\\\"\\n\",{\"$binary\":\"AAH/\"},[1,null],{\"b\":true,\"a\":{\"$binary\":\"eHk=\"}},false,null]"));
        QCOMPARE(events[1].value("event").toString(), QString("none"));
        QCOMPARE(argsJson(events[1]), QString("[]"));
        // Leaves time for a stray event to turn up before the count is taken again.
        QTest::qWait(100);
        QCOMPARE(m_server.entries("event", "/out").size(), 2);
        // No leave entry means that the server did not drop the namespace over a reserved name.
        QCOMPARE(m_server.entries("leave").size(), 0);
        QVERIFY(client.isOpen());
    }

    void leavingOneNamespaceKeepsTheOthers()
    {
        SioClient client;
        Recorder rec;
        rec.attach(client);
        // Registering a handler is enough to have a namespace joined; nothing is emitted here.
        client.on("/1", "ping", rec.handler());
        client.on("/2", "ping", rec.handler());
        client.connect(m_server.url());
        QTRY_COMPARE(rec.opened().size(), 2);
        client.leave("/1");
        QTRY_COMPARE(rec.closed(), QStringList{"/1"});
        // Checks the server's side too: the client's close callback alone would not show that the
        // server was told.
        QVERIFY(m_server.waitForCount("leave", "/1", 1));
        // Sent after the leave, so its arrival shows that /2 still works over the connection.
        m_server.command(QJsonObject{{"cmd", "emit"}, {"nsp", "/2"}, {"event", "ping"}, {"args", QJsonArray{1}}});
        QTRY_COMPARE(rec.count(), 1);
        QCOMPARE(rec.events().front().nsp, QString("/2"));
        QVERIFY(client.isOpen());
        QCOMPARE(m_server.entries("leave", "/2").size(), 0);
    }

    void refusedNamespaceLeavesTheRestAlone()
    {
        SioClient client;
        Recorder rec;
        rec.attach(client);
        // Gives the client a reason to join /denied and leaves an event waiting there, which must
        // not be sent after the refusal.
        client.emit("/denied", "waits", {});
        client.on("/ok", "x", rec.handler());
        client.connect(m_server.url());
        QTRY_COMPARE(rec.opened(), QStringList{"/ok"});
        // This event reaching the server shows that the connection survived the refusal, and gives
        // the checks on /denied something to follow.
        client.emit("/ok", "after", {});
        QVERIFY(m_server.waitForCount("event", "/ok", 1));
        QCOMPARE(m_server.entries("join", "/denied").size(), 0);
        QCOMPARE(m_server.entries("event", "/denied").size(), 0);
        QVERIFY(client.isOpen());
    }

    // The server goes away and comes back on the same port: the client reconnects within
    // the first back-off step (5 s +-50 %), joins again, sends what was queued meanwhile,
    // and does not join a namespace the server had closed.
    void reconnectsAndRejoins()
    {
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.on("/a", "x", rec.handler());
        client.on("/kicked", "x", rec.handler());
        client.connect(m_server.url());
        QTRY_COMPARE(rec.opened().size(), 2);
        m_server.command(QJsonObject{{"cmd", "kick"}, {"nsp", "/kicked"}});
        // Waits until the client knows of the kick; otherwise the server's end could come first
        // and /kicked would count as merely disconnected.
        QTRY_COMPARE(rec.closed(), QStringList{"/kicked"});
        const int port = m_server.port();
        m_server.kill();
        QTRY_VERIFY(!client.isOpen());
        // Only /a is added: a namespace that is already closed is not reported again when the
        // connection is lost.
        QTRY_COMPARE(rec.closed(), (QStringList{"/kicked", "/a"}));
        for (int i = 0; i < 5; ++i)
            client.emit("/a", "queued", {SioMessage::integer(i)});
        // Neither the loss of the connection nor this emit may bring the kicked namespace back.
        client.emit("/kicked", "lost", {});
        QElapsedTimer down;
        down.start();
        // A successful start empties the entry list, so the joins and events below are those of
        // the new server.
        QVERIFY(m_server.start(port));
        QVERIFY(m_server.waitForCount("event", "/a", 5, 12000));
        // The first step is 5000 ms with a deviation of up to 2500, so the retry comes within 7500
        // ms. That leaves 1500 for start-up and joining, while a second step would normally be too
        // late.
        QVERIFY2(down.elapsed() < 9000, qPrintable(QString::number(down.elapsed())));
        // Not filtered by namespace, so an event of /kicked among the first five would be noticed.
        const QList<QJsonObject> events = m_server.entries("event");
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(events[i].value("event").toString(), QString("queued"));
            QCOMPARE(events[i].value("args").toArray().at(0).toInt(), i);
        }
        // Two openings from the first connection and one for /a from the second.
        QTRY_COMPARE(rec.opened().size(), 3);
        QCOMPARE(m_server.entries("join", "/kicked").size(), 0);
        QCOMPARE(m_server.entries("join", "/a").size(), 1);
    }

    // A held namespace sends nothing after a join until it is authorised on that join:
    // the authorisation goes first, then what waited, in order, on every join again. An
    // authorisation while the namespace is not joined is dropped.
    void heldNamespaceWaitsForItsAuthorisationOnEveryJoin()
    {
        SioClient client;
        Recorder rec;
        rec.attach(client);
        // Unlimited attempts, 100 ms for the first step and at most 400, so the reconnect does not
        // hold up the test.
        client.setReconnectPolicy({-1, 100, 400, 0.5});
        client.hold("/h");
        // Not joined yet, so this authorisation is dropped and must be missing from the list
        // compared below.
        client.authorise("/h", "auth", args(R"(["too early"])"));
        client.emit("/h", "seq", {SioMessage::integer(0)});
        client.connect(m_server.url());
        QTRY_COMPARE(rec.opened(), QStringList{"/h"});
        // The namespace is open by now but not authorised, so this has to wait behind the event
        // queued before the join.
        client.emit("/h", "seq", {SioMessage::integer(1)});
        client.authorise("/h", "auth", args(R"(["first"])"));
        client.emit("/h", "seq", {SioMessage::integer(2)});
        // Four events: the authorisation and the values 0, 1 and 2.
        QVERIFY(m_server.waitForCount("event", "/h", 4));
        // Puts name and arguments into one string per event, so a single comparison covers content
        // and order.
        auto seen = [this] {
            QStringList out;
            for (const QJsonObject &e : m_server.entries("event", "/h"))
                out << e.value("event").toString() + " " + argsJson(e);
            return out;
        };
        QCOMPARE(seen(), (QStringList{"auth [\"first\"]", "seq [0]", "seq [1]", "seq [2]"}));

        m_server.kill();
        QTRY_COMPARE(rec.closed(), QStringList{"/h"});
        // Queued while the connection is down; the next one is queued after the rejoin, and both
        // must wait for the new authorisation.
        client.emit("/h", "seq", {SioMessage::integer(3)});
        QVERIFY(m_server.restart());
        QTRY_COMPARE(rec.opened().size(), 2);
        client.emit("/h", "seq", {SioMessage::integer(4)});
        // The restarted server began with an empty list, so this is the second join of the test
        // but the first entry.
        QVERIFY(m_server.waitForCount("join", "/h", 1));
        client.authorise("/h", "auth", args(R"(["again"])"));
        // Three events only: the authorisation given to the previous server does not carry over,
        // and the values 0 to 2 are not sent again.
        QVERIFY(m_server.waitForCount("event", "/h", 3));

        QCOMPARE(seen(), (QStringList{"auth [\"again\"]", "seq [3]", "seq [4]"}));

        client.leave("/h");
        client.authorise("/h", "auth", args(R"(["late"])"));
        // A marker in another namespace: once it has arrived, the calls before it have been dealt
        // with, and the counts below can be relied on.
        client.emit("/other", "marker", {});
        QVERIFY(m_server.waitForCount("event", "/other", 1));
        QCOMPARE(m_server.entries("join", "/h").size(), 1);
        QCOMPARE(m_server.entries("event", "/h").size(), 3);
    }

    // Before the first join the queue is bounded; that it overflows is said once, as a
    // warning, and how much fell out is counted when the queue can send again.
    void fullQueueWarnsOnce()
    {
        SioClient client;
        const int extra = 3;
        // Static because a message handler is a plain function pointer: the lambda may not capture
        // anything, but it can reach statics.
        static QAtomicInt warnings;
        static QtMessageHandler previous;
        warnings = 0;
        // Counts the one warning of interest and passes the rest to Qt Test's handler, which
        // ignoreMessage() below relies on.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && text.startsWith("socket.io: send queue of /f full"))
                warnings.ref();
            else
                previous(type, context, text);
        });
        // Three more than fit. The oldest fall out, so the values 0, 1 and 2 are lost and 3
        // becomes the first to arrive.
        for (int i = 0; i < SioEngine::MaxQueued + extra; ++i)
            client.emit("/f", "seq", {SioMessage::integer(i)});
        QTest::ignoreMessage(QtDebugMsg, "socket.io: 3 events of /f were dropped from its full send queue");
        client.connect(m_server.url()); // starts the engine's thread, where the calls waited in order
        QVERIFY(m_server.waitForCount("event", "/f", SioEngine::MaxQueued, 30000));
        // Put back before the comparisons, since a failing one returns from the function at once.
        qInstallMessageHandler(previous);
        QCOMPARE(int(warnings), 1);
        const QList<QJsonObject> events = m_server.entries("event", "/f");
        QCOMPARE(events.first().value("args").toArray().at(0).toInt(), extra);
        // The newest value survives: with MaxQueued + 3 emitted from 0 on, the last is MaxQueued +
        // 2.
        QCOMPARE(events.last().value("args").toArray().at(0).toInt(), SioEngine::MaxQueued + extra - 1);
    }

    // What the server sends is bounded by the client's own limit, not by the maxPayload
    // of the handshake (what the server takes): a 10 MB event arrives; one above the
    // client's limit is dropped with a warning and the connection stays.
    void bigIncomingEvents()
    {
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.on("/b", "big", rec.handler());
        client.connect(m_server.url());
        QTRY_COMPARE(rec.opened(), QStringList{"/b"});
        const int tenMegabytes = 10 * 1000 * 1000;
        m_server.command(QString(R"({"cmd":"emit","nsp":"/b","event":"big","args":["%1"]})").arg(QString(tenMegabytes, 'p')));
        QTRY_COMPARE_WITH_TIMEOUT(rec.count(), 1, 20000);
        QCOMPARE(int(rec.events().front().args.front()->toString().size()), tenMegabytes);

        // Lowered on the open connection, so it must take effect without a reconnect.
        client.setMaxIncomingBytes(4 * 1000 * 1000);
        // The event's name and brackets add some bytes to the 5,000,000 of the string, so the
        // pattern leaves the last digits open. The test also fails if the warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^socket\\.io: incoming message of 5000\\d+ bytes dropped, above the limit of 4000000$"));
        m_server.command(QString(R"({"cmd":"emit","nsp":"/b","event":"big","args":["%1"]})").arg(QString(5 * 1000 * 1000, 'q')));
        // Follows the dropped event on the same connection. A count of 2 with "small" at the end
        // means that only the oversized one is missing.
        m_server.command(R"({"cmd":"emit","nsp":"/b","event":"big","args":["small"]})");
        QTRY_COMPARE_WITH_TIMEOUT(rec.count(), 2, 20000);
        QCOMPARE(QString::fromStdString(rec.events().back().args.front()->toString()), QString("small"));
        QVERIFY(rec.closed().isEmpty());
        // Still one opening, and one join below: the client did not get past the big message by
        // reconnecting.
        QCOMPARE(rec.opened().size(), 1);
        QCOMPARE(m_server.entries("leave").size(), 0);
        QCOMPARE(m_server.entries("join").size(), 1);
    }

    // Destroys a client in three states: waiting to retry, connected, and never connected. The 4
    // seconds cover all three, including the 200 ms spent waiting, so a destructor that sat out
    // the 5 second default back-off could be noticed.
    void destructionNeverHangs()
    {
        QElapsedTimer t;
        t.start();
        {
            SioClient reconnecting;
            reconnecting.connect("http://127.0.0.1:1"); // refused, then waiting to retry
            QTest::qWait(200);
        }
        {
            SioClient open;
            Recorder rec;
            rec.attach(open);
            open.on("/d", "x", rec.handler());
            open.connect(m_server.url());
            QTRY_COMPARE(rec.opened().size(), 1);
        }
        {
            SioClient never; // never connected
            never.emit("/n", "x", {});
        }
        QVERIFY(t.elapsed() < 4000);
    }

    // Runs the client against a certificate it has no reason to trust, then against one signed by
    // a CA that was added to its trusted list. The certificates are made on the spot with the
    // openssl command, which must be installed.
    void tls()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        // True only if the command ended within 20 seconds with exit code 0. File names are
        // relative to the temporary directory.
        auto openssl = [&](const QStringList &a) {
            QProcess p;
            p.setWorkingDirectory(d);
            p.start("openssl", a);
            return p.waitForFinished(20000) && p.exitCode() == 0;
        };
        QFile ext(d + "/ext.cnf");
        QVERIFY(ext.open(QIODevice::WriteOnly));
        ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        ext.close();
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                         "-days", "2", "-subj", "/CN=Mirava Test CA"}));
        QVERIFY(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "srv.key", "-out", "srv.csr",
                         "-subj", "/CN=127.0.0.1"}));
        // Signs the server's request with the test CA and adds the address from ext.cnf.
        QVERIFY(openssl({"x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                         "-out", "srv.pem", "-days", "2", "-extfile", "ext.cnf"}));
        // Names the same address as the signed certificate, so the missing trust is what sets the
        // two apart.
        QVERIFY(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "self.key", "-out", "self.pem",
                         "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));

        // The default configuration applies to the whole process, so it is kept here and put back
        // at the end.
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = saved;
        trusting.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Adds the test CA but not self.pem, which therefore stays untrusted.
        trusting.setCaCertificates(saved.caCertificates() + QSslCertificate::fromPath(d + "/ca.pem"));
        QSslConfiguration::setDefaultConfiguration(trusting);

        // Replaces the plain server that init() started; url() gives https from here on.
        QVERIFY(m_server.start(0, {"--tls", d + "/self.pem", d + "/self.key"}));
        {
            SioClient client;
            client.emit("/t", "hello", {});
            client.connect(m_server.url());
            // Success here is a wait that runs out: no join within 2.5 seconds means that the
            // handshake was refused.
            QVERIFY(!m_server.waitForCount("join", "/t", 1, 2500));
            QVERIFY(!client.isOpen());
        }
        QVERIFY(m_server.start(0, {"--tls", d + "/srv.pem", d + "/srv.key"}));
        {
            SioClient client;
            client.emit("/t", "hello", {});
            // Uses the wss scheme in place of https, so that this spelling is covered as well.
            client.connect(m_server.url().replace("https:", "wss:"));
            QVERIFY(m_server.waitForCount("event", "/t", 1, 5000));
        }
        QSslConfiguration::setDefaultConfiguration(saved);
    }

private:
    TestServer m_server;
};

// Runs the tests under a QCoreApplication, which supplies the event handling that TestServer pumps
// without needing a display.
QTEST_GUILESS_MAIN(TestSioClient)
#include "tst_sioclient.moc"
