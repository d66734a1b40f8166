/*
 * Starts a child program, gathers its merged output in one growing buffer and lets a test wait for
 * a text in it or for the exit. Reading drains the QProcess, so what is read is appended to m_log
 * and a later search still sees the output from the start. A child that still runs is stopped by
 * the destructor.
 */
#include "testprocess.h"

#include <QElapsedTimer>

#include <csignal>

TestProcess::TestProcess(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program, arguments);
    m_process.waitForStarted(10000);
}

TestProcess::~TestProcess()
{
    kill();
}

bool TestProcess::waitForLog(const QString &text, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!log().contains(text)) {
        // The last look at the log catches output that arrived between the loop's check and the
        // timeout or exit.
        if (clock.elapsed() > timeoutMs || m_process.state() == QProcess::NotRunning)
            return log().contains(text);
        m_process.waitForReadyRead(50);
    }
    return true;
}

bool TestProcess::waitForExit(int timeoutMs)
{
    // waitForFinished returns false for a process that has already ended, so the state is asked
    // first.
    const bool exited = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    m_log += m_process.readAll();
    return exited;
}

QString TestProcess::log()
{
    m_log += m_process.readAll();
    return QString::fromUtf8(m_log);
}

QStringList TestProcess::logLines()
{
    return log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int TestProcess::exitCode() const
{
    return m_process.exitCode();
}

QProcess::ExitStatus TestProcess::exitStatus() const
{
    return m_process.exitStatus();
}

void TestProcess::sendSignal(int signal)
{
    // processId() is 0 once the child has ended, and a signal to pid 0 would hit the test's own
    // process group.
    if (m_process.state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_process.processId()), signal);
}

bool TestProcess::running() const
{
    return m_process.state() != QProcess::NotRunning;
}

void TestProcess::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

QProcessEnvironment TestProcess::hostEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MIRAVA_TEST_ROOT"), QStringLiteral(SHELL_TEST_DATA "/root.qml"));
    // LANGUAGE and the LC_ variables take precedence over LANG, and a message pattern would change
    // the log lines the tests search for.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "QT_MESSAGE_PATTERN"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    return environment;
}
