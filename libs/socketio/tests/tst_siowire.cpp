// Wire-level cases that the official server never produces: a scripted WebSocket server
// plays the server side, so bad frames and silence can be sent on purpose.
#include "recorder.h"
#include "sioclient.h"
#include "sioengine.h"
#include "siojson.h"
#include "siopacket.h"

#include <QCryptographicHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

// Plays the server by script: each new connection gets the handshake at once, each text frame is
// logged, and joins are confirmed. Everything else, pings included, is sent by the test itself
// through last(), so a test that sends nothing produces real silence.
class ScriptedServer : public QObject
{
    Q_OBJECT
public:
    // These three go into the handshake when a connection arrives, so a test has to change them
    // before it calls client.connect().
    int pingInterval = 25000;
    int pingTimeout = 20000;
    int maxPayload = 1000;
    // Text frames of all connections, in order of arrival.
    QStringList received;
    // Entries are appended and never removed, so the size counts the connections made so far,
    // closed ones included. The sockets are children of m_server, which deletes them.
    QList<QWebSocket *> sockets;

    ScriptedServer()
    {
        // Port 0 lets the system pick a free port; url() reads back which one it was.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *s = m_server.nextPendingConnection();
            sockets << s;
            connect(s, &QWebSocket::textMessageReceived, this, [this, s](const QString &text) {
                received << text;
                // 4 is an Engine.IO message and 0 a Socket.IO connect. "40/x," is answered with
                // "40/x,{"sid":"n"}"; a join that carries its own payload is echoed unchanged.
                if (text.startsWith("40")) // confirm every join
                    s->sendTextMessage(text.endsWith(',') || text == "40" ? text + R"({"sid":"n"})" : text);
            });
            s->sendTextMessage(QString(R"(0{"sid":"e","upgrades":[],"pingInterval":%1,"pingTimeout":%2,"maxPayload":%3})")
                                   .arg(pingInterval).arg(pingTimeout).arg(maxPayload));
        });
    }
    // Given as http on purpose: the client has to turn it into a ws address with the Socket.IO
    // path.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    // The newest connection, or null before the first one. Tests wait until the client reports an
    // open namespace before they use it.
    QWebSocket *last() const { return sockets.isEmpty() ? nullptr : sockets.last(); }

private:
    QWebSocketServer m_server{QStringLiteral("scripted"), QWebSocketServer::NonSecureMode};
};

class TestSioWire : public QObject
{
    Q_OBJECT
private slots:
    // The expected addresses always spell out the port, and "/socket.io/" stands in only where the
    // address has no path of its own: "/rt/" is kept.
    void webSocketUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("http default port") << "http://example.org" << "ws://example.org:80/socket.io/?EIO=4&transport=websocket&t=9";
        QTest::newRow("https default port") << "https://example.org/" << "wss://example.org:443/socket.io/?EIO=4&transport=websocket&t=9";
        QTest::newRow("own path and port") << "wss://h:8443/rt/" << "wss://h:8443/rt/?EIO=4&transport=websocket&t=9";
        QTest::newRow("ipv6") << "http://[::1]:3000" << "ws://[::1]:3000/socket.io/?EIO=4&transport=websocket&t=9";
        QTest::newRow("unknown scheme") << "ftp://h" << "";
        QTest::newRow("no host") << "http://" << "";
    }
    void webSocketUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        // The 9 comes back as t=9. Because the caller passes this value in, the whole address can
        // be compared.
        QCOMPARE(SioEngine::webSocketUrl(QUrl(url), 9).toString(), expected);
    }

    // An ack of -1 means that the packet has no ack id. In rows with ok false the later columns
    // are filler, because packets() returns before it fetches them.
    void packets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("nsp");
        QTest::addColumn<int>("ack");
        QTest::addColumn<int>("attachments");
        QTest::addColumn<QString>("payload");
        QTest::newRow("main event") << R"(2["a",1])" << true << 2 << "/" << -1 << 0 << R"(["a",1])";
        // The namespace runs up to the comma, so the 7 belongs to "/7" and only the 12 after the
        // comma is the ack id.
        QTest::newRow("nsp event with ack") << R"(2/7,12["a"])" << true << 2 << "/7" << 12 << 0 << R"(["a"])";
        // A binary type has its attachment count between the type digit and the dash: "51-" is
        // type 5 with one attachment.
        QTest::newRow("binary") << R"(51-/x,["b",{"_placeholder":true,"num":0}])" << true << 5 << "/x" << -1 << 1
                                << R"(["b",{"_placeholder":true,"num":0}])";
        QTest::newRow("leave without comma") << "1/7" << true << 1 << "/7" << -1 << 0 << "";
        QTest::newRow("connect reply") << R"(0/7,{"sid":"a"})" << true << 0 << "/7" << -1 << 0 << R"({"sid":"a"})";
        QTest::newRow("unknown type") << "9" << false << 0 << "" << 0 << 0 << "";
        QTest::newRow("empty") << "" << false << 0 << "" << 0 << 0 << "";
        // Type 5 followed by a count of 99999999. It has to fail in decode(), before anything
        // waits for that many attachments.
        QTest::newRow("huge attachment count") << R"(599999999-["b"])" << false << 0 << "" << 0 << 0 << "";
        QTest::newRow("no dash") << R"(51["b"])" << false << 0 << "" << 0 << 0 << "";
        // Twenty nines are about 1e20, more than 64 bits can hold, so the id must be refused and
        // not wrap around.
        QTest::newRow("huge ack id") << R"(2/7,99999999999999999999["a"])" << false << 0 << "" << 0 << 0 << "";
    }
    void packets()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        SioPacket p;
        QString error;
        QCOMPARE(SioPacket::decode(text.toUtf8(), &p, &error), ok);
        if (!ok)
            return;
        QFETCH(int, type);
        QFETCH(QString, nsp);
        QFETCH(int, ack);
        QFETCH(int, attachments);
        QFETCH(QString, payload);
        QCOMPARE(int(p.type), type);
        QCOMPARE(p.nsp, nsp);
        QCOMPARE(int(p.ackId), ack);
        QCOMPARE(p.attachments, attachments);
        QCOMPARE(QString::fromUtf8(p.payload), payload);
    }

    // Two outputs are checked for each input: the text kept from parsing and the text written from
    // the tree. They differ where the tree loses something, such as the last zero of 3.50 or a
    // placeholder that can't be resolved.
    void json_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("compact"); // as received; "!" for a parse error, "-" for no value
        QTest::addColumn<QString>("tree");    // the decoded tree written again
        QTest::newRow("blanks dropped, order kept") << R"( { "b" : 1 , "a" : [ 2 , 3.50 ] } )" << R"({"b":1,"a":[2,3.50]})" << R"({"b":1,"a":[2,3.5]})";
        // Escapes are normalised in both outputs: é and the slash become plain characters, while
        // the control character must stay escaped to be valid JSON.
        QTest::newRow("escapes") << R"(["\u00e9\/\u0001"])" << "[\"é/\\u0001\"]" << "[\"é/\\u0001\"]";
        // Parsing succeeds here but yields a null value, as no attachment was passed for num 0.
        // Callers have to check for null even after success.
        QTest::newRow("placeholder without attachment") << R"({"_placeholder":true,"num":0})" << "-" << "";
        // A num that is no usable index removes only that element from the tree; its neighbours
        // stay, and the kept text still shows the placeholder.
        QTest::newRow("placeholder with a text num") << R"(["x",{"_placeholder":true,"num":"splice"}])" << R"(["x",{"_placeholder":true,"num":"splice"}])" << R"(["x"])";
        QTest::newRow("placeholder out of range") << R"([{"_placeholder":true,"num":-1},1])" << R"([{"_placeholder":true,"num":-1},1])" << R"([1])";
        // Without a depth limit, input like this could exhaust the stack of a recursive parser.
        // The next two rows pin the limit: 64 levels pass, 65 fail.
        QTest::newRow("deep nesting") << QString(100000, '[') << "!" << "";
        QTest::newRow("nesting at the limit") << QString(64, '[') + QString(64, ']') << QString(64, '[') + QString(64, ']') << QString(64, '[') + QString(64, ']');
        QTest::newRow("one too deep") << QString(65, '[') + QString(65, ']') << "!" << "";
        QTest::newRow("trailing text") << "[1]x" << "!" << "";
        QTest::newRow("bad utf-8") << QString::fromLatin1("[\"\xff\"]") << "!" << "";
        QTest::newRow("empty") << "" << "!" << "";
    }
    void json()
    {
        QFETCH(QString, text);
        QFETCH(QString, compact);
        QFETCH(QString, tree);
        QByteArray bytes = text.toUtf8();
        // A QString can't carry the stray byte: toUtf8() would turn U+00FF into the valid pair C3
        // BF. The raw bytes are put in here instead, so the tag must match the row's name.
        if (QTest::currentDataTag() == QLatin1String("bad utf-8"))
            bytes = QByteArray("[\"\xff\"]");
        SioMessage::Ptr value;
        std::string error;
        const bool ok = SioJson::parse(bytes.constData(), size_t(bytes.size()), &value, &error, SioJson::Options());
        if (compact == "!") {
            QVERIFY(!ok);
            return;
        }
        QVERIFY2(ok, error.c_str());
        if (compact == "-") {
            QVERIFY(!value);
            return;
        }
        QCOMPARE(QString::fromStdString(value->json()), compact);
        QCOMPARE(QString::fromStdString(SioJson::write(*value)), tree);
    }

    void integersAndDoubles()
    {
        SioJson::Options strict;
        // With this off, 2^63 is left out, while 2^64 still becomes a Double. Of the five numbers
        // four remain, and index 2 is therefore 2^64.
        strict.bigIntegersAsDouble = false;
        SioMessage::Ptr v;
        std::string e;
        QVERIFY(SioJson::parse(std::string("[9223372036854775807,-9223372036854775808,9223372036854775808,18446744073709551616,-1.5e3]"), &v, &e, strict));
        QCOMPARE(int(v->items().size()), 4); // 2^63 gives no value
        QCOMPARE(v->items()[0]->kind(), SioMessage::Integer);
        QCOMPARE(v->items()[1]->toInt(), std::numeric_limits<qint64>::min());
        QCOMPARE(v->items()[2]->kind(), SioMessage::Double);
        QCOMPARE(v->items()[3]->toDouble(), -1500.0);
        // With the default options the same 2^63 is kept as a Double.
        QVERIFY(SioJson::parse(std::string("[9223372036854775808]"), &v, &e, SioJson::Options()));
        QCOMPARE(v->items()[0]->kind(), SioMessage::Double);
    }

    // Garbage of every sort, then a good event and a ping: the client is still there.
    void badFramesAreDropped()
    {
        ScriptedServer server;
        server.maxPayload = 1000000;
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.on("/x", "good", rec.handler());
        client.on("/x", "bin", rec.handler());
        client.connect(server.url());
        // Frames for /x make sense only after the join is confirmed, and server.last() is null
        // until there is a connection.
        QTRY_COMPARE(rec.opened(), QStringList{"/x"});
        QWebSocket *s = server.last();
        // Among these are cut-off JSON, an event without a name or with a name that isn't a
        // string, 999999 announced attachments, namespaces never joined, a second handshake and an
        // ack nobody asked for. The last one names a real handler, which must not run with
        // half-parsed arguments.
        const QStringList garbage = {
            "", "x", "4", "49", "42", "42[", "42/x,[", "42/x,[]", "42/x,{}", "42/x,[1.5e999999]", "42/x,[true]",
            "45999999-/x,[\"bin\"]", "4-1/x,", "40/nope,{}", "41/nope,", "0{}", "43/x,5[]",
            "42/x," + QString(100000, '['), "42/x,[\"good\"," + QString(500, '{') + "]",
        };
        for (const QString &g : garbage)
            s->sendTextMessage(g);
        // No binary packet came before it, so this frame belongs to nothing.
        s->sendBinaryMessage("unannounced");
        // The event is still delivered, only without the bad argument. Its attachment has to be
        // used up too, or it would be taken for part of the next event.
        s->sendTextMessage(R"(451-/x,["bin",{"_placeholder":true,"num":"splice"}])");
        s->sendBinaryMessage("a");
        s->sendTextMessage(R"(451-/x,["bin",{"_placeholder":true,"num":7}])");
        s->sendBinaryMessage("b");
        // Placeholders pick attachments by number, not by position: 1 then 0 gives "second first".
        s->sendTextMessage(R"(452-/x,["bin",{"_placeholder":true,"num":1},{"_placeholder":true,"num":0}])");
        s->sendBinaryMessage("first");
        s->sendBinaryMessage("second");
        s->sendTextMessage(R"(42/x,["good",{"b":1,"a":2}])");
        // A ping. The "3" that answers it shows that the connection outlived all of the above.
        s->sendTextMessage("2");
        QTRY_VERIFY(server.received.contains("3"));
        QTRY_VERIFY(rec.count() >= 1);
        // Gives events that should not arrive time to show up before the list is compared.
        QTest::qWait(100);
        const std::vector<Recorder::Event> events = rec.events();
        QStringList seen;
        for (const Recorder::Event &e : events) {
            QString line = e.name + ":";
            for (const SioMessage::Ptr &a : e.args) {
                line += a->kind() == SioMessage::Binary ? QString::fromLatin1(a->toBinary())
                                                        : QString::fromStdString(SioJson::write(*a));
                line += " ";
            }
            seen << line.trimmed();
        }
        QCOMPARE(seen, (QStringList{"bin:", "bin:", "bin:second first", "good:{\"b\":1,\"a\":2}"}));
        QVERIFY(client.isOpen());
    }

    // The handshake's maxPayload is what the server takes, not what it sends: incoming
    // events are weighed against the client's own limit. Over it an event is dropped with
    // a warning and the connection kept; over twice it the server is broken and the
    // connection is given up, so memory stays bounded.
    void incomingLimitIsTheClientsOwn_data()
    {
        QTest::addColumn<int>("limit"); // 0: the default
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("arrives");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("above the server's maxPayload") << 0 << 200000 << true << false;
        // The limit counts the whole frame, prefix and brackets included, and 4096 itself still
        // passes. 6000 lies between the limit and its double, 8192; 9000 lies beyond both.
        QTest::newRow("at the limit") << 4096 << 4096 << true << false;
        QTest::newRow("above the limit") << 4096 << 6000 << false << false;
        QTest::newRow("above twice the limit") << 4096 << 9000 << false << true;
    }
    void incomingLimitIsTheClientsOwn()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        QFETCH(bool, arrives);
        QFETCH(bool, reconnects);
        ScriptedServer server; // maxPayload 1000
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.setReconnectPolicy({-1, 100, 200, 0.5});
        if (limit)
            client.setMaxIncomingBytes(limit);
        client.on("/x", "big", rec.handler());
        client.on("/x", "good", rec.handler());
        client.connect(server.url());
        QTRY_COMPARE(rec.opened().size(), 1);
        const QString head = QStringLiteral("42/x,[\"big\",\"");
        // The head has 13 characters and the tail 2, so a frame of 4096 holds 4081 letters. All
        // are ASCII, so characters equal bytes.
        const QString frame = head + QString(size - head.size() - 2, 'z') + QStringLiteral("\"]");
        QCOMPARE(frame.size(), size);
        // Must be set before the frame is sent. It also demands the warning: the test fails if
        // this exact text never appears.
        if (!arrives && !reconnects)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QString("socket.io: incoming message of %1 bytes dropped, above the limit of %2").arg(size).arg(limit)));
        server.last()->sendTextMessage(frame);
        // Waiting for the second opening makes server.last() the new socket; the next event would
        // otherwise go to the abandoned one.
        if (reconnects)
            QTRY_COMPARE(rec.opened().size(), 2); // the client gave up that connection and came back
        server.last()->sendTextMessage(R"(42/x,["good",1])");
        // "good" is sent last, so once it is here the fate of the big event is settled.
        QTRY_VERIFY(!rec.events().empty() && rec.events().back().name == "good");
        const std::vector<Recorder::Event> events = rec.events();
        QCOMPARE(int(events.size()), arrives ? 2 : 1);
        if (arrives)
            QCOMPARE(int(events.front().args.front()->toString().size()), size - head.size() - 2);
        QCOMPARE(server.sockets.size(), reconnects ? 2 : 1);
    }

    void silenceMeansADeadConnection()
    {
        ScriptedServer server;
        // Interval plus timeout allow 600 ms of silence. The loop below pings for about 1000 ms,
        // so the client survives it only if each ping restarts the wait.
        server.pingInterval = 300;
        server.pingTimeout = 300;
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.setReconnectPolicy({-1, 100, 200, 0.5});
        client.on("/x", "good", rec.handler());
        client.connect(server.url());
        QTRY_COMPARE(rec.opened().size(), 1);
        // Answered pings keep it alive past the limit.
        for (int i = 0; i < 10; ++i) {
            server.last()->sendTextMessage("2");
            QTest::qWait(100);
        }
        QCOMPARE(server.sockets.size(), 1);
        // No ping follows the loop, so the client has to notice the silence itself, close, and
        // then connect again.
        QTRY_VERIFY_WITH_TIMEOUT(rec.closed().size() == 1, 5000);
        QTRY_COMPARE(server.sockets.size(), 2);
        // The client never pings on its own.
        for (const QString &r : server.received)
            QVERIFY(r != "2");
    }

    void emitterNeverSendsOversizedEvents()
    {
        ScriptedServer server;
        SioClient client;
        Recorder rec;
        rec.attach(client);
        client.on("/x", "good", rec.handler());
        client.connect(server.url());
        QTRY_COMPARE(rec.opened().size(), 1);
        // 5000 letters exceed the maxPayload of 1000 from the handshake.
        client.emit("/x", "big", {SioMessage::string(std::string(5000, 'z'))});
        // Emitted after the big event, so its arrival shows that the big one was passed over and
        // did not block the queue.
        client.emit("/x", "small", {});
        QTRY_VERIFY(server.received.contains(R"(42/x,["small"])"));
        for (const QString &r : server.received)
            QVERIFY(!r.contains("big"));
    }

    // What a server of another Engine.IO version does: accept the upgrade, then write an
    // HTTP error as raw bytes into the WebSocket stream.
    void rawHttpErrorAfterTheUpgrade()
    {
        // A plain TCP server, because QWebSocketServer would wrap whatever is sent in proper
        // frames.
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = raw.nextPendingConnection();
            ++connections;
            connect(s, &QTcpSocket::readyRead, s, [s] {
                const QByteArray request = s->readAll();
                const int at = request.indexOf("Sec-WebSocket-Key: ");
                if (at < 0)
                    return;
                // 19 is the length of "Sec-WebSocket-Key: "; the key runs from there to the end of
                // its line.
                const QByteArray key = request.mid(at + 19, request.indexOf("\r\n", at) - at - 19);
                // The accept value that RFC 6455 prescribes. With a wrong one the client would
                // fail at the upgrade and never reach the stray bytes.
                const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                                   QCryptographicHash::Sha1).toBase64();
                s->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
                // Read as a frame header, the "H" (0x48) is a close frame with a reserved bit set
                // and the final bit clear, which the protocol forbids.
                s->write("HTTP/1.1 400 Bad Request\r\nContent-Type: application/json\r\n\r\n"
                         "{\"code\":5,\"message\":\"Unsupported protocol version\"}");
            });
        });
        SioClient client;
        client.setReconnectPolicy({-1, 100, 200, 0.5});
        client.emit("/x", "kept", {});
        client.connect(QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort()));
        QTRY_VERIFY(connections >= 2); // refused cleanly, and tried again
        // A completed upgrade alone must not count as open, since no Engine.IO handshake followed.
        QVERIFY(!client.isOpen());
    }

    void handshakeThatNeverComesIsAbandoned()
    {
        QWebSocketServer mute(QStringLiteral("mute"), QWebSocketServer::NonSecureMode);
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        int connections = 0;
        // The connection is accepted, but no handshake is ever sent on it.
        connect(&mute, &QWebSocketServer::newConnection, this, [&] { mute.nextPendingConnection(); ++connections; });
        QElapsedTimer t;
        t.start();
        {
            // The inner scope makes the destructor run before the time is checked, so a destructor
            // that waited long for the handshake would fail the test.
            SioClient client;
            client.connect(QStringLiteral("http://127.0.0.1:%1").arg(mute.serverPort()));
            QTRY_COMPARE(connections, 1);
        } // destroyed mid-handshake
        QVERIFY(t.elapsed() < 3000);
    }
};

// The sockets need an event loop but no GUI. The moc file is included below because the Q_OBJECT
// classes are defined in this source file.
QTEST_GUILESS_MAIN(TestSioWire)
#include "tst_siowire.moc"
