// The analytics sender against a real HTTP receiver on loopback.
#include "firebaseanalyticsitem.h"
#include "firebaseauthitem.h"
#include "firebasemessagingitem.h"
#include "ganalytics.h"
#include "ganalyticsworker.h"
#include "httpreceiver.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

namespace {

// retryAfterFailedPost looks for this text in each captured log line. Like the measurement id
// below, it holds only characters that a URL query carries unescaped, so the request target can be
// compared with a plain concatenation.
const QString secret = QStringLiteral("s3cr3t_API-key0123456789");
const QString measurement = QStringLiteral("G-AB12CD34EF");

QStringList g_log;
QtMessageHandler g_previous = nullptr;

// Keeps the text and passes the message on. Passing it on matters: QtTest has put in its own
// handler before initTestCase runs, and that one makes QTest::ignoreMessage work.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_log.append(text);
    if (g_previous)
        g_previous(type, context, text);
}

// The body in the compact form and sorted key order that QJsonDocument writes, so it can be
// compared byte for byte. %1 stands twice in the text: the client id serves as client_id and as
// session_id. An empty clientId gives two empty strings, as in messages built before the first
// enable. The os value fits on Linux only.
QByteArray expectedBody(const QString &clientId, const QString &name)
{
    return QStringLiteral(R"({"client_id":"%1","events":[{"name":"%2","params":{"category":"","engagement_time_msec":100,"os":"Linux","session_id":"%1"}}]})")
        .arg(clientId, name)
        .toUtf8();
}

// Gives one line per method in meta-object order, such as "signal enabled(QString)", beginning at
// index from; methodOffset() as the start leaves the inherited ones out. What is neither signal
// nor slot, such as a Q_INVOKABLE, is listed as "method".
QString methodList(const QMetaObject *mo, int from)
{
    QStringList out;
    for (int i = from; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        const char *kind = m.methodType() == QMetaMethod::Signal ? "signal"
                         : m.methodType() == QMetaMethod::Slot   ? "slot"
                                                                 : "method";
        out << QStringLiteral("%1 %2").arg(QLatin1String(kind), QString::fromLatin1(m.methodSignature()));
    }
    return out.join(QLatin1Char('\n'));
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to stay a slot taking one QUrl: QDesktopServices::setUrlHandler is given its name as a
    // string and calls it through the meta-object.
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// metaObjectOrder_data has a column of this type, and QtTest columns need a type known to
// QMetaType.
Q_DECLARE_METATYPE(const QMetaObject *)

class TestAnalytics : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the private slots in the order of their declaration. The tests share one
    // receiver, one item and one sender, so a test that changes a limit, the clock or the log
    // level sets it back at its end, and eventsQueuedBeforeEnable has to stay the first.
    void initTestCase();
    void eventsQueuedBeforeEnable();
    void enabledEcho_data();
    void enabledEcho();
    void retryAfterFailedPost_data();
    void retryAfterFailedPost();
    void expiry();
    void backOffWhileTheCollectorFails();
    void queueIsBounded();
    void logLinesKeepTheSecret();
    void phoneNumberShape_data();
    void phoneNumberShape();
    void metaObjectOrder_data();
    void metaObjectOrder();
    void signIn_data();
    void signIn();
    void stubsStaySilent();

private:
    void enable(const QJsonObject &config);
    QString collectUrl() const { return m_receiver.url() + QStringLiteral("/mp/collect"); }
    QJsonObject config(const QString &sessionId = QStringLiteral("0b1d8f6e-6b0e-4a3c-9d55-2f0f6c1e7a11")) const
    {
        return { { "ga_session_id", sessionId }, { "ga_measurement_id", measurement },
                 { "ga_api_secret", secret }, { "ga_collect_url", collectUrl() } };
    }

    // Counts requests over the whole run, so a test notes count() first and looks at the requests
    // from that index on.
    HttpReceiver m_receiver;
    FirebaseAnalyticsItem *m_item = nullptr;
};

void TestAnalytics::initTestCase()
{
    g_previous = qInstallMessageHandler(captureLog);
    m_item = new FirebaseAnalyticsItem;
}

// Hands the settings over as JSON text and then shortens the send interval. At the default of
// 30000 ms a queued message would outlast the waits here; 20 ms is also the first retry delay that
// backOffWhileTheCollectorFails expects.
void TestAnalytics::enable(const QJsonObject &config)
{
    m_item->enable(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
    GAnalytics::instance()->setSendInterval(20);
}

// Runs first: the sender is fresh, disabled, and nothing has a client id yet.
void TestAnalytics::eventsQueuedBeforeEnable()
{
    GAnalytics *ga = GAnalytics::instance();
    QVERIFY(!ga->isEnabled());
    m_item->logEvent("first_visit");
    m_item->logEvent("page_view");
    m_item->logEvent("Room_Channel_View_like", "ignored");
    QCOMPARE(ga->worker()->queueLength(), 3);
    // The first argument is a running total, not a number of new requests. Here running out of the
    // 200 ms is the wanted result: while disabled, events are queued but not sent.
    QVERIFY(!m_receiver.waitForRequests(1, 200));

    QSignalSpy echoed(m_item, &FirebaseAnalyticsItem::enabled);
    enable(config(QString()));
    QCOMPARE(echoed.count(), 1);
    const QString clientId = QJsonDocument::fromJson(echoed.first().first().toString().toUtf8())
                                 .object().value("ga_session_id").toString();
    // The plain lower-case UUID form without braces: 32 hex digits and 4 hyphens, the 36
    // characters that enabledEcho counts.
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(clientId).hasMatch());

    QVERIFY(m_receiver.waitForRequests(3));
    // The two-argument logEvent adds "_1" to the name and leaves its second argument out of the
    // body: "Room_Channel_View_like" with "ignored" goes out as "Room_Channel_View_like_1".
    const char *names[] = { "first_visit", "page_view", "Room_Channel_View_like_1" };
    // The connection is kept while more messages wait and given up with the last one: of three
    // queued messages two say keep-alive and the third says close.
    const char *connection[] = { "keep-alive", "keep-alive", "close" };
    for (int i = 0; i < 3; ++i) {
        const HttpReceiver::Request &r = m_receiver.request(i);
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, ("/mp/collect?measurement_id=" + measurement + "&api_secret=" + secret).toUtf8());
        // Built before enable: no client id yet.
        QCOMPARE(r.body, expectedBody(QString(), QLatin1String(names[i])));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        QCOMPARE(r.header("User-Agent"), QByteArray("tst_analytics/7.8.9"));
        QCOMPARE(r.header("Content-Length"), QByteArray::number(r.body.size()));
        QCOMPARE(r.header("Connection").toLower(), QByteArray(connection[i]));
    }
    // After a "close" the next post opens a new connection.
    m_item->logEvent("page_view");
    QVERIFY(m_receiver.waitForRequests(4));
    QCOMPARE(m_receiver.request(3).body, expectedBody(clientId, "page_view"));
    QVERIFY(m_receiver.request(3).connection > m_receiver.request(2).connection);
    // Polled, because the receiver sees a request before the sender sees the reply that lets it
    // drop the message.
    QTRY_COMPARE(ga->worker()->queueLength(), 0);
}

void TestAnalytics::enabledEcho_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("keepsId");
    // Keys are sorted and there are no spaces, as in compact QJsonDocument output, so the text
    // comes back equal whether it is passed through or parsed and written again. res_id is not
    // among the keys of config() and must come back too.
    const QString stored = QStringLiteral("{\"ga_api_secret\":\"%1\",\"ga_collect_url\":\"%2\",\"ga_measurement_id\":\"%3\","
                                          "\"ga_session_id\":\"5f0c2a52-8d07-4c1e-a0a4-6c0b6d3f9e21\",\"res_id\":7}")
                               .arg(secret, collectUrl(), measurement);
    QTest::newRow("stored id echoed unchanged") << stored << true;
    // Three inputs without a usable id: text that does not parse, JSON that is not an object, and
    // an empty id. Each is answered with an object holding a new one.
    QTest::newRow("not JSON: new id") << QStringLiteral("{not json") << false;
    QTest::newRow("array: new id") << QStringLiteral("[1,2]") << false;
    QTest::newRow("empty id: new id") << QStringLiteral("{\"ga_session_id\":\"\"}") << false;
}

void TestAnalytics::enabledEcho()
{
    QFETCH(QString, input);
    QFETCH(bool, keepsId);
    QSignalSpy echoed(m_item, &FirebaseAnalyticsItem::enabled);
    m_item->enable(input);
    QCOMPARE(echoed.count(), 1);
    const QString result = echoed.first().first().toString();
    if (keepsId) {
        QCOMPARE(result, input);
        QCOMPARE(GAnalytics::instance()->clientId(), QStringLiteral("5f0c2a52-8d07-4c1e-a0a4-6c0b6d3f9e21"));
    } else {
        const QJsonObject echo = QJsonDocument::fromJson(result.toUtf8()).object();
        QCOMPARE(echo.value("ga_session_id").toString().size(), 36);
        QCOMPARE(echo.value("ga_session_id").toString(), GAnalytics::instance()->clientId());
    }
    // The rows that get a new id name no collector, so the usual settings go back in before the
    // next row or test.
    enable(config());
}

void TestAnalytics::retryAfterFailedPost_data()
{
    QTest::addColumn<int>("status"); // 0: nobody listening
    QTest::newRow("server error") << 500;
    QTest::newRow("client error") << 404;
    QTest::newRow("redirect") << 302;
    QTest::newRow("connection refused") << 0;
    // Negative: the receiver takes the request but gives no answer, so only the transfer timeout
    // ends the post.
    QTest::newRow("no answer") << -1;
}

void TestAnalytics::retryAfterFailedPost()
{
    QFETCH(int, status);
    GAnalytics *ga = GAnalytics::instance();
    const int before = m_receiver.count();
    g_log.clear();
    QJsonObject c = config();
    if (status == 0) {
        // Listening on port 0 makes the system pick a free port; once the server is closed, that
        // port refuses connections.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        c["ga_collect_url"] = QStringLiteral("http://127.0.0.1:%1/mp/collect").arg(closed.serverPort());
        closed.close();
    } else if (status < 0) {
        m_receiver.setSilent(true);
        ga->worker()->setTransferTimeout(300);
    } else {
        // One queued status is used up by one request, so the second attempt is accepted.
        m_receiver.queueStatus(status);
    }
    enable(c);
    m_item->logEvent("retry_me");
    if (status == 0) {
        // The receiver sees nothing in this row, so the log is the only sign that the attempt
        // failed. The message has to stay queued for the working address set below.
        QTRY_VERIFY(g_log.filter("Error posting message").size() >= 1);
        QCOMPARE(ga->worker()->queueLength(), 1);
        enable(config());
        QVERIFY(m_receiver.waitForRequests(before + 1));
    } else if (status < 0) {
        QVERIFY(m_receiver.waitForRequests(before + 1));
        // The silence lasts until the timeout has been logged, so the first request cannot be
        // answered.
        QTRY_VERIFY(g_log.filter("Error posting message").size() >= 1);
        m_receiver.setSilent(false);
        ga->worker()->setTransferTimeout(GAnalyticsWorker::defaultTransferTimeoutMs);
        QVERIFY(m_receiver.waitForRequests(before + 2));
        QCOMPARE(m_receiver.request(before).body, m_receiver.request(before + 1).body);
    } else {
        QVERIFY(m_receiver.waitForRequests(before + 2));
        QCOMPARE(m_receiver.request(before).body, m_receiver.request(before + 1).body);
    }
    QCOMPARE(m_receiver.request(m_receiver.count() - 1).body,
             expectedBody(ga->clientId(), "retry_me"));
    QTRY_COMPARE(ga->worker()->queueLength(), 0);
    // Waits for one request more than have come: a message that was accepted must not be sent
    // again.
    QVERIFY(m_receiver.waitForRequests(m_receiver.count() + 1, 200) == false);
    const QStringList errors = g_log.filter("[Analytics] Error posting message: ");
    QVERIFY(!errors.isEmpty());
    // Qt's network error texts can quote the whole request URL, and the secret is part of its
    // query.
    for (const QString &line : qAsConst(g_log))
        QVERIFY2(!line.contains(secret), qPrintable(line));
}

void TestAnalytics::expiry()
{
    GAnalyticsWorker *worker = GAnalytics::instance()->worker();
    const QDateTime start = QDateTime::currentDateTime();
    QDateTime now = start;
    // Refers to the local now, so assigning to it moves the sender's clock.
    worker->setClock([&now] { return now; });

    // Exactly four hours old: still sent. The clock moves before the event loop runs again.
    int before = m_receiver.count();
    m_item->logEvent("expiry_kept");
    now = start.addMSecs(14400000);
    QVERIFY(m_receiver.waitForRequests(before + 1));
    QVERIFY(m_receiver.request(before).body.contains("\"expiry_kept\""));

    // One millisecond older: dropped without a post; the next message still goes.
    before = m_receiver.count();
    m_item->logEvent("expiry_dropped");
    // expiry_dropped was stamped with the old value of now, so its age becomes 14400001 ms against
    // a limit of 14400000. expiry_marker is stamped with the new value and has an age of 0.
    now = now.addMSecs(14400001);
    m_item->logEvent("expiry_marker");
    QVERIFY(m_receiver.waitForRequests(before + 1));
    QVERIFY(!m_receiver.waitForRequests(before + 2, 200));
    QVERIFY(m_receiver.request(before).body.contains("\"expiry_marker\""));
    QCOMPARE(worker->queueLength(), 0);
    worker->setClock([] { return QDateTime::currentDateTime(); });
}

// Each try after a failure waits twice as long as the one before, up to the ceiling;
// the failure and the recovery are each logged once, whatever the number of tries.
void TestAnalytics::backOffWhileTheCollectorFails()
{
    GAnalyticsWorker *worker = GAnalytics::instance()->worker();
    worker->setMaxRetryDelay(160);
    QList<int> delays; // the delay that led to each post, read as the post arrives
    auto connection = connect(&m_receiver, &HttpReceiver::received, this, [&] { delays << worker->retryDelay(); });
    for (int i = 0; i < 6; ++i)
        m_receiver.queueStatus(503);
    g_log.clear();
    const int before = m_receiver.count();
    m_item->logEvent("collector_down");
    QVERIFY(m_receiver.waitForRequests(before + 7, 10000));
    QTRY_COMPARE(worker->queueLength(), 0);
    disconnect(connection);
    // The first post has no failure behind it and reads 0. The six failures then give 20, 40, 80
    // and 160, and twice more a doubling to 320 that is cut to the ceiling of 160. The seventh
    // post is accepted, which puts the delay back to 0.
    QCOMPARE(delays, (QList<int> { 0, 20, 40, 80, 160, 160, 160 }));
    QCOMPARE(worker->retryDelay(), 0);
    QCOMPARE(g_log.filter("[Analytics] Error posting message: ").size(), 1);
    QCOMPARE(g_log.filter("[Analytics] Collector unreachable").size(), 1);
    QCOMPARE(g_log.filter("[Analytics] Collector reachable again").size(), 1);
    for (int i = before; i < m_receiver.count(); ++i)
        QCOMPARE(m_receiver.request(i).body, expectedBody(GAnalytics::instance()->clientId(), "collector_down"));
    worker->setMaxRetryDelay(GAnalyticsWorker::defaultMaxRetryDelayMs);
}

void TestAnalytics::queueIsBounded()
{
    GAnalytics *ga = GAnalytics::instance();
    // Disabled, so nothing leaves the queue while it fills. The client id stays set, which is why
    // the bodies below carry it.
    ga->setEnabled(false);
    ga->worker()->setMaxQueueLength(3);
    g_log.clear();
    // Five messages for three places: q1 and q2 are dropped, q3 to q5 stay, and the warning comes
    // once although two messages go.
    for (const char *name : { "q1", "q2", "q3", "q4", "q5" })
        m_item->logEvent(QLatin1String(name));
    QCOMPARE(ga->worker()->queueLength(), 3);
    QCOMPARE(g_log.filter("messages wait to be sent: the oldest are dropped").size(), 1);
    const int before = m_receiver.count();
    enable(config());
    QVERIFY(m_receiver.waitForRequests(before + 3));
    QTRY_COMPARE(ga->worker()->queueLength(), 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_receiver.request(before + i).body, expectedBody(ga->clientId(), QStringLiteral("q%1").arg(i + 3)));
    ga->worker()->setMaxQueueLength(GAnalyticsWorker::defaultMaxQueueLength);
}

void TestAnalytics::logLinesKeepTheSecret()
{
    GAnalytics *ga = GAnalytics::instance();
    // Default level: only errors.
    QCOMPARE(ga->logLevel(), GAnalytics::Error);
    g_log.clear();
    int before = m_receiver.count();
    m_item->logEvent("quiet");
    QVERIFY(m_receiver.waitForRequests(before + 1));
    QTRY_COMPARE(ga->worker()->queueLength(), 0);
    QVERIFY(g_log.filter("[Analytics]").isEmpty());

    ga->setLogLevel(GAnalytics::Debug);
    g_log.clear();
    before = m_receiver.count();
    m_item->logEvent("loud");
    QVERIFY(m_receiver.waitForRequests(before + 1));
    QTRY_VERIFY(g_log.contains("[Analytics] Message sent"));
    // contains() on a string list matches whole lines, so the logged text must be exactly the
    // posted body.
    QVERIFY(g_log.contains("[Analytics] GA Query string = " + QString::fromUtf8(m_receiver.request(before).body)));

    // Missing ids are reported at every attempt, and the message still goes out.
    QJsonObject c = config();
    // Leaving the keys out clears the values of the earlier settings: both parameters in the
    // target below are empty.
    c.remove("ga_measurement_id");
    c.remove("ga_api_secret");
    enable(c);
    g_log.clear();
    before = m_receiver.count();
    m_item->logEvent("unconfigured");
    QVERIFY(m_receiver.waitForRequests(before + 1));
    QCOMPARE(m_receiver.request(before).target, QByteArray("/mp/collect?measurement_id=&api_secret="));
    QVERIFY(g_log.contains("[Analytics] google analytics measurement id was not set!"));
    QVERIFY(g_log.contains("[Analytics] google analytics api seceret was not set!"));

    ga->setLogLevel(GAnalytics::Error);
    enable(config());
}

// The expected lists fix the order of the method indexes: moc puts signals first, then slots, then
// invokable methods, each group in the order of declaration.
void TestAnalytics::metaObjectOrder_data()
{
    QTest::addColumn<const QMetaObject *>("meta");
    QTest::addColumn<QString>("expected");
    QTest::newRow("FirebaseAnalytics") << &FirebaseAnalyticsItem::staticMetaObject
        << "signal enabled(QString)\nmethod enable(QString)\nmethod logEvent(QString)\nmethod logEvent(QString,QString)";
    QTest::newRow("FirebaseAuth") << &FirebaseAuthItem::staticMetaObject
        << "signal didSignIn(QString)\nsignal phoneCompleted()\nsignal phoneFailed(QString)\nsignal phoneCodeSent(QString)\n"
           "method verifyPhoneNumber(QString)\nmethod signIn(QJsonObject)\nmethod signOut()";
    QTest::newRow("FirebaseMessaging") << &FirebaseMessagingItem::staticMetaObject
        << "signal message(QString)\nsignal tokenReceived(QString)\nmethod subscribe(QString)\nmethod unSubscribe(QString)";
    // What moc makes of one sendEvent with three default arguments: the full form, then an entry
    // for each shortened one, longest first.
    QTest::newRow("GAnalytics") << &GAnalytics::staticMetaObject
        << "slot sendEvent(QString,QString,QString,QString)\nslot sendEvent(QString,QString,QString)\n"
           "slot sendEvent(QString,QString)\nslot sendEvent(QString)";
    QTest::newRow("GAnalyticsWorker") << &GAnalyticsWorker::staticMetaObject
        << "slot postMessage()\nslot postMessageFinished()";
}

void TestAnalytics::metaObjectOrder()
{
    QFETCH(const QMetaObject *, meta);
    QFETCH(QString, expected);
    QCOMPARE(methodList(meta, meta->methodOffset()), expected);
}

void TestAnalytics::signIn_data()
{
    QTest::addColumn<QJsonObject>("params");
    QTest::addColumn<QString>("opened"); // empty: nothing opened
    QTest::newRow("anonymous") << QJsonObject { { "url", "https://app.example.test" }, { "network", "anonymous" } }
                               << "https://app.example.test/#anonymous/firebase";
    QTest::newRow("google, http server") << QJsonObject { { "url", "http://127.0.0.1:8080" }, { "network", "google" } }
                                         << "http://127.0.0.1:8080/#google/firebase";
    QTest::newRow("no url") << QJsonObject { { "network", "apple" } } << "";
    QTest::newRow("not a web address") << QJsonObject { { "url", "file:///etc/passwd" }, { "network", "phone" } } << "";
}

void TestAnalytics::signIn()
{
    QFETCH(QJsonObject, params);
    QFETCH(QString, opened);
    UrlCatcher catcher;
    // file is caught as well, so that an opened file URL would show up in the catcher.
    for (const char *scheme : { "https", "http", "file" })
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &catcher, "open");
    FirebaseAuthItem auth;
    QSignalSpy signedIn(&auth, &FirebaseAuthItem::didSignIn);
    auth.signIn(params);
    // Taken out before the checks: a failing check returns from the test, and no handler may be
    // left pointing at the local catcher.
    for (const char *scheme : { "https", "http", "file" })
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    if (opened.isEmpty()) {
        QVERIFY(catcher.opened.isEmpty());
    } else {
        QCOMPARE(catcher.opened.size(), 1);
        QCOMPARE(catcher.opened.first().toString(), opened);
        // The text after "#" has to be the URL's fragment and not part of its path; in the first
        // row that is "anonymous/firebase".
        QCOMPARE(catcher.opened.first().fragment(), opened.mid(opened.indexOf('#') + 1));
    }
    QCOMPARE(signedIn.count(), 0);
}

// Phone numbers as the phone form builds them: "+" and the table's code (an area code after
// a hyphen) and the digits; the component sends only what can be an E.164 number.
void TestAnalytics::phoneNumberShape_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain") << "+34600100200" << "+34600100200";
    QTest::newRow("area code") << "+1-6845550100" << "+16845550100";
    QTest::newRow("list of codes") << "+1-809, 1-829, 1-8495550100" << "";
    QTest::newRow("no plus") << "34600100200" << "";
    QTest::newRow("letters") << "+34abc" << "";
    QTest::newRow("double hyphen") << "+1--684" << "";
    // One digit too many: an E.164 number has at most 15.
    QTest::newRow("sixteen digits") << "+1234567890123456" << "";
    QTest::newRow("empty") << "" << "";
}

void TestAnalytics::phoneNumberShape()
{
    QFETCH(QString, given);
    QFETCH(QString, sent);
    QCOMPARE(FirebaseAuthItem::normalisedPhoneNumber(given), sent);
    if (!sent.isEmpty())
        return;
    FirebaseAuthItem auth;
    auth.setUrl(QStringLiteral("http://127.0.0.1:1"));
    QSignalSpy failed(&auth, &FirebaseAuthItem::phoneFailed);
    QSignalSpy codeSent(&auth, &FirebaseAuthItem::phoneCodeSent);
    // QtTest fails the test if this exact line is not logged, so the reason for the refusal is
    // checked too.
    QTest::ignoreMessage(QtDebugMsg, "FirebaseAuth.verifyPhoneNumber: refused: not \"+\" and digits");
    auth.verifyPhoneNumber(given);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(codeSent.count(), 0);
}

void TestAnalytics::stubsStaySilent()
{
    FirebaseAuthItem auth;
    FirebaseMessagingItem messaging;
    QList<QSignalSpy *> spies {
        new QSignalSpy(&auth, &FirebaseAuthItem::didSignIn), new QSignalSpy(&auth, &FirebaseAuthItem::phoneCompleted),
        new QSignalSpy(&auth, &FirebaseAuthItem::phoneFailed), new QSignalSpy(&auth, &FirebaseAuthItem::phoneCodeSent),
        new QSignalSpy(&messaging, &FirebaseMessagingItem::message),
        new QSignalSpy(&messaging, &FirebaseMessagingItem::tokenReceived),
    };
    auth.signOut();
    messaging.subscribe("news");
    messaging.unSubscribe("news");
    // Gives a queued or slightly delayed signal the time to show up.
    QTest::qWait(50);
    for (QSignalSpy *spy : spies)
        QCOMPARE(spy->count(), 0);
    qDeleteAll(spies);
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    // Name and version have to be set before the tests run: eventsQueuedBeforeEnable expects the
    // User-Agent "tst_analytics/7.8.9".
    QCoreApplication::setApplicationName("tst_analytics");
    QCoreApplication::setApplicationVersion("7.8.9");
    TestAnalytics test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_analytics.moc"
