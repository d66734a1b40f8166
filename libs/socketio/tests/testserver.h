#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <functional>

// The socket.io test server (server.js, the official server from npm) as a child process:
// what it saw arrives as JSON lines, commands go to its stdin.
class TestServer : public QObject
{
    Q_OBJECT
public:
    explicit TestServer(QObject *parent = nullptr);
    ~TestServer() override;

    // port 0 picks a free one; the same port again after kill() restarts in place.
    bool start(int port = 0, const QStringList &extra = {});
    Q_INVOKABLE void kill();
    // Starts again on the port it had (what it saw before is forgotten).
    Q_INVOKABLE bool restart() { return start(m_port); }
    int port() const { return m_port; }
    Q_INVOKABLE QString url() const;

    Q_INVOKABLE void command(const QJsonObject &command);
    // The command as JSON text, written as it is (member order kept).
    Q_INVOKABLE void command(const QString &json);
    QList<QJsonObject> entries(const QString &type = QString(), const QString &nsp = QString()) const;
    Q_INVOKABLE QString entriesJson(const QString &type = QString(), const QString &nsp = QString()) const;
    Q_INVOKABLE void clear() { m_entries.clear(); }
    // Waits for an entry from index `from` on that matches.
    bool waitFor(const std::function<bool(const QJsonObject &)> &match, int timeoutMs = 5000, int from = 0);
    bool waitForCount(const QString &type, const QString &nsp, int count, int timeoutMs = 5000);

    static QString scriptPath();

private:
    void readLines();

    QProcess m_process;
    QByteArray m_partial;
    QList<QJsonObject> m_entries;
    int m_port = 0;
    QString m_scheme = QStringLiteral("http");
};
