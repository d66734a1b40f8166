/*
 * Runs the Node script as a child process and turns its output lines into a list of JSON entries
 * that tests query. Output is read when the process signals it, which the wait functions bring
 * about by pumping both the process and the event loop. Entries pile up in order of arrival until
 * clear() or the next successful start(), so counts and indices refer to that span.
 */
#include "testserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

TestServer::TestServer(QObject *parent) : QObject(parent)
{
    // Errors of the script go straight to the test's own stderr, leaving stdout to the JSON lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &TestServer::readLines);
}

TestServer::~TestServer()
{
    kill();
}

QString TestServer::scriptPath()
{
    // Needs MIRAVA_SOURCE_DIR in the environment; when it is unset the path starts at /libs.
    return QString::fromLocal8Bit(qgetenv("MIRAVA_SOURCE_DIR")) + QStringLiteral("/libs/socketio/tests/server.js");
}

bool TestServer::start(int port, const QStringList &extra)
{
    // Ends a running child first, so start() also serves to replace a server by one with other
    // options.
    kill();
    m_scheme = extra.contains(QStringLiteral("--tls")) ? QStringLiteral("https") : QStringLiteral("http");
    // Half a line left by the previous child would otherwise spoil the first line of the new one.
    m_partial.clear();
    m_process.start(QStringLiteral("node"), QStringList{scriptPath(), QStringLiteral("--port"), QString::number(port)} + extra);
    if (!m_process.waitForStarted(5000))
        return false;
    bool ok = waitFor([](const QJsonObject &e) { return e.value("type") == "listening"; }, 10000);
    if (!ok)
        return false;
    // With port 0 the real number is known only from this entry; url() and restart() depend on it.
    for (const QJsonObject &e : m_entries) {
        if (e.value("type") == "listening")
            m_port = e.value("port").toInt();
    }
    // Start-up entries go away, so a test counts only what its clients caused.
    m_entries.clear();
    return true;
}

void TestServer::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waits for the exit, so that the port is free when the next start() asks for the same
        // one.
        m_process.waitForFinished(5000);
    }
}

QString TestServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_scheme).arg(m_port);
}

void TestServer::command(const QJsonObject &command)
{
    // QJsonObject keeps its members sorted by key; where their order matters, the text overload is
    // the one to use.
    this->command(QString::fromUtf8(QJsonDocument(command).toJson(QJsonDocument::Compact)));
}

void TestServer::command(const QString &json)
{
    m_process.write(json.toUtf8() + '\n');
    const QString cmd = QJsonDocument::fromJson(json.toUtf8()).object().value("cmd").toString();
    // Returns once the script reports this cmd as done, or after 5 seconds. The search starts
    // behind the present entries, so the report of an earlier command of the same name does not
    // count.
    waitFor([cmd](const QJsonObject &e) { return e.value("type") == "done" && e.value("cmd") == cmd; },
            5000, m_entries.size());
}

QList<QJsonObject> TestServer::entries(const QString &type, const QString &nsp) const
{
    QList<QJsonObject> out;
    for (const QJsonObject &e : m_entries) {
        // An empty filter matches everything.
        if ((type.isEmpty() || e.value("type") == type) && (nsp.isEmpty() || e.value("nsp") == nsp))
            out << e;
    }
    return out;
}

QString TestServer::entriesJson(const QString &type, const QString &nsp) const
{
    QJsonArray array;
    for (const QJsonObject &e : entries(type, nsp))
        array.append(e);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Tests each entry once and looks at the list before the deadline, so what came in during the last
// round is still considered.
bool TestServer::waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs, int from)
{
    QDeadlineTimer deadline(timeoutMs);
    int seen = from;
    while (true) {
        for (; seen < m_entries.size(); ++seen) {
            if (match(m_entries.at(seen)))
                return true;
        }
        if (deadline.hasExpired())
            return false;
        // The first call takes in the child's output, the second runs events queued for this
        // thread. Both are limited to about 10 ms, so the deadline is checked often.
        m_process.waitForReadyRead(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Succeeds with count entries or more, so a test that needs an exact number has to compare it
// afterwards.
bool TestServer::waitForCount(const QString &type, const QString &nsp, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (entries(type, nsp).size() < count) {
        if (deadline.hasExpired())
            return false;
        m_process.waitForReadyRead(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void TestServer::readLines()
{
    m_partial += m_process.readAllStandardOutput();
    int nl;
    // Output arrives in arbitrary chunks: {"a":1}, a newline and {"b give one entry, and {"b stays
    // in m_partial until its line is complete. Lines that are not a JSON object are skipped.
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        const QByteArray line = m_partial.left(nl);
        m_partial.remove(0, nl + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_entries << doc.object();
    }
}
