#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A child process whose log (stderr) the test reads line by line while it runs.
class TestProcess
{
public:
    TestProcess(const QString &program, const QStringList &arguments,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
    ~TestProcess();

    bool waitForLog(const QString &text, int timeoutMs = 15000);
    bool waitForExit(int timeoutMs = 15000);
    QStringList logLines();
    QString log();
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    void sendSignal(int signal);
    bool running() const;
    void kill();

    // The host's root document, the isolated home and a clean language choice.
    static QProcessEnvironment hostEnvironment();

private:
    QProcess m_process;
    QByteArray m_log;
};
