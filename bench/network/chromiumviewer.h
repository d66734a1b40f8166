#pragma once

// Debian's Chromium, headless, as the viewer of a stream our backend sends: it opens
// chromiumviewer.html, which talks to this object over a WebSocket on loopback (offer,
// answer and candidates in the browser's own forms, then a measure on request). Never a
// downloaded browser: the program is looked up as Debian installs it.
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class QWebSocket;
class QWebSocketServer;
class RTCPeerConnection;

class ChromiumViewer
{
public:
    struct Result
    {
        double fps = 0;
        double longestFreezeMs = 0;
        QJsonObject stats; // the page's whole report (counts from the browser's getStats)
    };

    ChromiumViewer();
    ~ChromiumViewer();

    // False, with the reason in `failure`, when Chromium is not installed or the page
    // does not come up.
    bool start(const QString &pagePath);
    // One call: `sender` (a connection with its capture added) offers, the page answers
    // with `configuration` (an RTCConfiguration as JSON); once the first picture is shown
    // and a settling second has passed, the page counts for `seconds`.
    bool call(RTCPeerConnection *sender, const QJsonObject &configuration, int seconds, Result *result);

    QString failure;

private:
    void send(const QJsonObject &message);
    bool waitFor(const QString &type, int timeoutMs, QJsonObject *message = nullptr);

    QTemporaryDir m_profile;
    QProcess m_browser;
    QWebSocketServer *m_server = nullptr;
    QWebSocket *m_page = nullptr;
    QList<QJsonObject> m_inbox;
    RTCPeerConnection *m_sender = nullptr;
};
