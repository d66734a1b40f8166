/*
 * Runs a Node server as a child process for tests and signs users in to it over HTTP. The
 * process's output gathers in one buffer, which start() searches for the line announcing the
 * address. The port found there is what url() and signIn() build on, so start() has to succeed
 * before either is useful. Both waits run the event loop, so other events of the calling thread
 * are handled meanwhile.
 */
#include "referenceserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>

ReferenceServer::ReferenceServer(QObject *parent) : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::readyRead, this, [this] { m_output += m_process.readAll(); });
}

ReferenceServer::~ReferenceServer()
{
    kill();
}

bool ReferenceServer::start()
{
    kill();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOST", "127.0.0.1");
    env.insert("PORT", QString::number(m_port));
    env.insert("DATA_DIR", m_data.path());
    m_process.setProcessEnvironment(env);
    // The buffer still holds the output of earlier runs. Searching from this offset keeps an old
    // "listening" line from passing for the new process's.
    const int from = m_output.size();
    m_process.start("node", {qEnvironmentVariable("MIRAVA_SOURCE_DIR") + "/server/index.js"});
    if (!m_process.waitForStarted(5000))
        return false;
    static const QRegularExpression listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output.mid(from)));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
            return true;
        }
        // Output reaches the buffer through the readyRead signal, which needs events to be
        // processed while this loop waits.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    qWarning("the reference server did not start: %s", m_output.mid(from).constData());
    return false;
}

void ReferenceServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString ReferenceServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString ReferenceServer::signIn(const QString &username, const QString &password)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(url() + "/auth"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QJsonObject body{{"username", username}, {"password", password}};
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // On a timeout the loop ends with the reply unfinished, and the result is "" as for a refusal.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    const QString text = reply->isFinished() && reply->error() == QNetworkReply::NoError ? QString::fromUtf8(reply->readAll()) : QString();
    reply->deleteLater();
    return text;
}
