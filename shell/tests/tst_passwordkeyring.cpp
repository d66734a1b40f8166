// The password through a real Secret Service (gnome-keyring in a private D-Bus session):
// it persists there, never in the plain settings file, and an empty value removes it.
#include "window.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // QtInfoMsg sorts after QtFatalMsg: compare kinds, not order.
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
        warnings.append(message);
    previousHandler(type, context, message);
}

QByteArray plainSettings()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/Mirava/Mirava.conf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every item of the keyring that mentions the text, as the keyring's own tool sees it.
QByteArray keyringSearch(const QString &attribute, const QString &value)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--unlock"), attribute, value});
    tool.waitForFinished(10000);
    return tool.readAllStandardOutput() + tool.readAllStandardError();
}
}

class TestPasswordKeyring : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Mirava"));
        QCoreApplication::setApplicationName(QStringLiteral("Mirava"));
        QVERIFY2(qEnvironmentVariable("HOME").startsWith(QStringLiteral("/tmp/")), "runs only in an isolated home");
        QVERIFY2(!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").startsWith(QStringLiteral("disabled")),
                 "needs the private keyring session");
        previousHandler = qInstallMessageHandler(collect);
    }

    void storedInKeyring()
    {
        const QString secret = QStringLiteral("päss wörd \"7\"");
        {
            Window window;
            QCOMPARE(window.getSetting(QStringLiteral("password")), QString());
            window.setSetting(QStringLiteral("username"), QStringLiteral("viewer"));
            window.setSetting(QStringLiteral("password"), secret);
            QCOMPARE(window.getSetting(QStringLiteral("password")), secret);
        }
        {
            // A new bridge has nothing cached: the value comes from the keyring.
            Window later;
            QCOMPARE(later.getSetting(QStringLiteral("password")), secret);
        }
        QVERIFY(keyringSearch(QStringLiteral("server"), QStringLiteral("Mirava")).contains(secret.toUtf8()));

        const QByteArray plain = plainSettings();
        QVERIFY(plain.contains("username=viewer"));
        QVERIFY(!plain.contains("password"));
        QVERIFY(!plain.contains("p\xc3\xa4ss") && !plain.contains("\\xe4"));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }

    void emptyValueRemoves()
    {
        {
            Window window;
            window.setSetting(QStringLiteral("password"), QString());
            QCOMPARE(window.getSetting(QStringLiteral("password")), QString());
        }
        Window later;
        QCOMPARE(later.getSetting(QStringLiteral("password")), QString());
        QVERIFY(!keyringSearch(QStringLiteral("server"), QStringLiteral("Mirava")).contains("p\xc3\xa4ss"));
        // Removing what is not there is no failure either.
        later.setSetting(QStringLiteral("password"), QString());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TestPasswordKeyring)
#include "tst_passwordkeyring.moc"
