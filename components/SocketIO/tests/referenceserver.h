#pragma once

#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

// The reference application server (server/index.js) as a child process over a data
// folder of its own, which it keeps when it is killed and started again on its port.
class ReferenceServer : public QObject
{
    Q_OBJECT
public:
    explicit ReferenceServer(QObject *parent = nullptr);
    ~ReferenceServer() override;

    // The first start picks a free port; later ones use it again, over the same data.
    Q_INVOKABLE bool start();
    Q_INVOKABLE void kill();
    Q_INVOKABLE QString url() const;
    // POST /auth with a user name and password: the own record as JSON text, "" if refused.
    Q_INVOKABLE QString signIn(const QString &username, const QString &password);
    Q_INVOKABLE QString output() const { return QString::fromUtf8(m_output); }

private:
    QProcess m_process;
    QTemporaryDir m_data;
    QByteArray m_output;
    int m_port = 0;
};
