#pragma once

// Debian's coturn as a TURN and STUN server of a test or benchmark: started on the test
// address (the network of tests/support/isolatednetwork.sh) with a user and a password,
// on a free port of its own, no root and no files outside a temporary folder. Its log is
// kept, since it is the relay's own account of what went through it.
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

class TurnServer
{
public:
    static constexpr const char *user = "mirava";
    static constexpr const char *password = "relay-secret";

    // False (with the reason in `failure`) when coturn is missing or does not start.
    bool start(const QString &address)
    {
        const QString turnserver = QStandardPaths::findExecutable(QStringLiteral("turnserver"));
        if (turnserver.isEmpty()) {
            failure = QStringLiteral("coturn is not installed (scripts/debian-packages.txt)");
            return false;
        }
        {
            QUdpSocket probe; // a free port of the test address for the listener
            if (!probe.bind(QHostAddress(address), 0)) {
                failure = QStringLiteral("the test address %1 is not here").arg(address);
                return false;
            }
            port = probe.localPort();
        }
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // The relay ends with the process that started it, however that ends (a failed
        // benchmark exits, a timed-out test is killed): setpriv asks the kernel for it.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QStringList arguments { QStringLiteral("-n"), "--listening-ip=" + address, "--relay-ip=" + address,
                                QStringLiteral("--listening-port=%1").arg(port), QStringLiteral("--min-port=49160"),
                                QStringLiteral("--max-port=49400"), QStringLiteral("--lt-cred-mech"),
                                QStringLiteral("--user=%1:%2").arg(user, password),
                                QStringLiteral("--realm=mirava.test"), QStringLiteral("--no-tls"),
                                QStringLiteral("--no-dtls"), QStringLiteral("--no-cli"),
                                QStringLiteral("--log-file=stdout"), QStringLiteral("--simple-log"),
                                QStringLiteral("--verbose"), "--userdb=" + m_dir.filePath("turndb"),
                                "--pidfile=" + m_dir.filePath("turn.pid") };
        if (setpriv.isEmpty()) {
            m_process.start(turnserver, arguments);
        } else {
            arguments.prepend(turnserver);
            arguments = QStringList { QStringLiteral("--pdeathsig"), QStringLiteral("KILL"), QStringLiteral("--") } + arguments;
            m_process.start(setpriv, arguments);
        }
        if (!m_process.waitForStarted()
            || !QTest::qWaitFor([this] { return log().contains(QLatin1String("turn server id=0 created")); }, 10000)) {
            failure = QStringLiteral("coturn did not start: ") + log().right(2000);
            return false;
        }
        return true;
    }

    ~TurnServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
        }
    }

    // Everything coturn has written so far.
    QString log() { return m_log += QString::fromUtf8(m_process.readAllStandardOutput()); }

    // An ICE server entry for it, as the browser's JSON writes it.
    QString entry(const QString &address, int atPort = 0) const
    {
        return QStringLiteral("{\"urls\":\"turn:%1:%2\",\"username\":\"%3\",\"credential\":\"%4\"}")
            .arg(address).arg(atPort ? atPort : port).arg(user, password);
    }

    quint16 port = 0;
    QString failure;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_log;
};
