/*
 * Runs a headless browser as the receiving end of a WebRTC call and relays the signalling between
 * its page and a local RTCPeerConnection. A successful start() has to come before call(): it opens
 * the WebSocket server, launches the browser on the page and waits until the page says it is
 * ready. During a call, answers and candidates from the page go straight to the sender, while
 * other messages collect in an inbox that waitFor() searches. Everything runs on one event loop,
 * so the socket handlers fill the inbox while waitFor() spins that loop.
 */
#include "chromiumviewer.h"

#include "rtcpeerconnection.h"

#include <QJsonDocument>
#include <cstdio>
#include <QStandardPaths>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

ChromiumViewer::ChromiumViewer()
    : m_server(new QWebSocketServer(QStringLiteral("bench_network"), QWebSocketServer::NonSecureMode))
{
    // Merging stderr into stdout lets the readAll() in start() quote the browser's error output
    // when the page fails to appear.
    m_browser.setProcessChannelMode(QProcess::MergedChannels);
}

ChromiumViewer::~ChromiumViewer()
{
    // A polite stop first, then a forced one, each given up to 5 s. This body runs before the
    // members are destroyed, so the process is dealt with before m_profile removes the directory
    // it writes to.
    if (m_browser.state() != QProcess::NotRunning) {
        m_browser.terminate();
        if (!m_browser.waitForFinished(5000)) {
            m_browser.kill();
            m_browser.waitForFinished(5000);
        }
    }
    delete m_page;
    delete m_server;
}

bool ChromiumViewer::start(const QString &pagePath)
{
    QString chromium;
    for (const char *name : { "chromium", "chromium-browser" })
        if (chromium.isEmpty())
            chromium = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (chromium.isEmpty()) {
        failure = QStringLiteral("Debian's chromium is not installed (bench/network/run.sh installs it)");
        return false;
    }
    // Port 0 lets the system pick a free port; serverPort() reads it back below for the page's
    // URL.
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        failure = QStringLiteral("no WebSocket port: ") + m_server->errorString();
        return false;
    }
    QObject::connect(m_server, &QWebSocketServer::newConnection, m_server, [this] {
        QWebSocket *page = m_server->nextPendingConnection();
        if (m_page) { // one page only
            page->close();
            page->deleteLater();
            return;
        }
        m_page = page;
        QObject::connect(page, &QWebSocket::textMessageReceived, page, [this](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            const QString type = message.value(QLatin1String("type")).toString();
            if (type == QLatin1String("answer") && qEnvironmentVariableIsSet("MIRAVA_BENCH_VERBOSE"))
                std::fprintf(stderr, "Chromium's answer:\n%s\n", qPrintable(message.value(QLatin1String("sdp")).toString()));
            // These two types bypass the inbox only while a call has its sender set. Arriving
            // outside a call they are stored like any other message, and the next call() clears
            // them.
            if (type == QLatin1String("answer") && m_sender) {
                m_sender->setRemoteDescription(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
            } else if (type == QLatin1String("candidate") && m_sender) {
                QJsonObject candidate = message;
                // The type only routes the message on the socket, so it is taken off again here;
                // call() adds it in the other direction.
                candidate.remove(QStringLiteral("type"));
                m_sender->addIceCandidate(QString::fromUtf8(QJsonDocument(candidate).toJson(QJsonDocument::Compact)));
            } else {
                m_inbox.append(message);
            }
        });
    });
    // The renderer's sandbox needs what a user namespace does not give; the page is ours.
    const QString url = QUrl::fromLocalFile(pagePath).toString() + QStringLiteral("#%1").arg(m_server->serverPort());
    // The URL carries the WebSocket port as its fragment, for example #40123, which is how the
    // page learns where to connect.
    QStringList arguments { QStringLiteral("--headless=new"), QStringLiteral("--no-sandbox"),
                            QStringLiteral("--disable-gpu"), QStringLiteral("--use-fake-ui-for-media-stream"),
                            QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                            QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-timer-throttling"),
                            QStringLiteral("--disable-renderer-backgrounding"),
                            "--user-data-dir=" + m_profile.path(), url };
    // The browser ends with the benchmark however that ends.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        m_browser.start(chromium, arguments);
    } else {
        // The kernel kills the browser when its parent dies, even if the destructor never runs.
        // The "--" ends setpriv's own options, so those that follow reach the browser.
        arguments = QStringList { QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--"), chromium }
            + arguments;
        m_browser.start(setpriv, arguments);
    }
    if (!m_browser.waitForStarted(10000) || !waitFor(QStringLiteral("ready"), 30000)) {
        failure = QStringLiteral("the page did not come up: ") + QString::fromUtf8(m_browser.readAll().right(2000));
        return false;
    }
    return true;
}

void ChromiumViewer::send(const QJsonObject &message)
{
    if (m_page)
        m_page->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

// Scans the inbox from the oldest message and removes only the one it acts on, so other types stay
// for a later wait. An "error" found before the wanted type ends the wait early with false and its
// text in `failure`; a plain timeout returns false and leaves `failure` as it was.
bool ChromiumViewer::waitFor(const QString &type, int timeoutMs, QJsonObject *message)
{
    const auto take = [&] {
        for (int i = 0; i < m_inbox.size(); ++i) {
            const QString kind = m_inbox.at(i).value(QLatin1String("type")).toString();
            if (kind == QLatin1String("error")) {
                failure = QStringLiteral("the page failed: ") + m_inbox.at(i).value(QLatin1String("message")).toString();
                m_inbox.removeAt(i);
                // True only stops the polling; the non-empty `failure` turns the overall result
                // into false.
                return true;
            }
            if (kind == type) {
                if (message)
                    *message = m_inbox.at(i);
                m_inbox.removeAt(i);
                // Text left from an earlier failure would otherwise make this success return
                // false.
                failure.clear();
                return true;
            }
        }
        return false;
    };
    return QTest::qWaitFor(take, timeoutMs) && failure.isEmpty();
}

bool ChromiumViewer::call(RTCPeerConnection *sender, const QJsonObject &configuration, int seconds, Result *result)
{
    // Drops leftovers of the previous call, such as candidates that came after its hangup, so they
    // cannot satisfy or fail a wait in this one.
    m_inbox.clear();
    m_sender = sender;
    // Both handlers are connected before createOffer(), so no description or candidate is missed.
    // The page's configuration travels inside the offer.
    const QMetaObject::Connection offers = QObject::connect(sender, &RTCPeerConnection::localDescription, sender,
                                                            [this, configuration](const QString &json) {
        QJsonObject offer = QJsonDocument::fromJson(json.toUtf8()).object();
        offer.insert(QStringLiteral("configuration"), configuration);
        send(offer);
    });
    const QMetaObject::Connection candidates = QObject::connect(sender, &RTCPeerConnection::iceCandidate, sender,
                                                                [this](const QString &json) {
        QJsonObject candidate = QJsonDocument::fromJson(json.toUtf8()).object();
        candidate.insert(QStringLiteral("type"), QStringLiteral("candidate"));
        send(candidate);
    });
    sender->createOffer();
    QJsonObject report;
    bool ok = waitFor(QStringLiteral("shown"), 60000);
    if (!ok && failure.isEmpty())
        failure = QStringLiteral("the browser showed no picture");
    if (ok) {
        QTest::qWait(1000);
        send(QJsonObject { { QStringLiteral("type"), QStringLiteral("measure") }, { QStringLiteral("seconds"), seconds } });
        // The timeout covers the measurement plus 10 s of slack: for 10 seconds of counting it is
        // 20000 ms.
        ok = waitFor(QStringLiteral("result"), seconds * 1000 + 10000, &report);
    }
    // Sent after failures too, so the page is told that the call is over in either case.
    send(QJsonObject { { QStringLiteral("type"), QStringLiteral("hangup") } });
    QObject::disconnect(offers);
    QObject::disconnect(candidates);
    // The sender belongs to the caller and may be gone after the return, so later page messages
    // must not reach it.
    m_sender = nullptr;
    // On failure `*result` stays untouched. A number absent from the report reads as 0.
    if (ok) {
        result->fps = report.value(QLatin1String("fps")).toDouble();
        result->longestFreezeMs = report.value(QLatin1String("longestFreezeMs")).toDouble();
        result->stats = report;
    }
    return ok;
}
