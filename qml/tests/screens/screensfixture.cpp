// Fixtures for the screen tests: the reference server's address, its log, and its process,
// which a test can stop (SIGSTOP: the server takes connections and answers nothing) and
// resume, as a stalled server does.
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <csignal>
#include <sys/types.h>

class ServerProcess : public QObject
{
    Q_OBJECT
public:
    explicit ServerProcess(QObject *parent) : QObject(parent)
    {
        m_pid = qEnvironmentVariableIntValue("MIRAVA_SERVER_PID");
    }
    ~ServerProcess() override { resume(); }

    Q_INVOKABLE bool stop() { return m_pid > 0 && ::kill(m_pid, SIGSTOP) == 0; }
    Q_INVOKABLE bool resume() { return m_pid > 0 && ::kill(m_pid, SIGCONT) == 0; }

    // The server's log so far, for the lines a test expects there.
    Q_INVOKABLE QString log() const
    {
        QFile file(QString::fromLocal8Bit(qgetenv("MIRAVA_SERVER_LOG")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    pid_t m_pid = 0;
};

void miravaQuickTestSetup(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty("serverProcess", new ServerProcess(engine));
    engine->rootContext()->setContextProperty("serverUrl",
        QString::fromLocal8Bit(qgetenv("MIRAVA_SERVER_URL")));
}

#include "screensfixture.moc"
