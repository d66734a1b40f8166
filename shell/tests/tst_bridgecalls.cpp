// Every call the interface's scripts make on the host bridge (`c_window.<name>`, and the
// `on<Name>` handlers of a Connections item on it) names a member of Window's meta-object.
// A script that calls a member the bridge does not have throws at run time, on whatever
// path first reaches it; this finds it at build time.
#include "window.h"

#include <QDirIterator>
#include <QFile>
#include <QMetaMethod>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

QString sourceDir()
{
    return QString::fromLocal8Bit(MIRAVA_QML_SOURCE_DIR);
}

QSet<QString> bridgeMembers()
{
    QSet<QString> names;
    const QMetaObject &meta = Window::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        names.insert(QString::fromLatin1(meta.method(i).name()));
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names.insert(QString::fromLatin1(meta.property(i).name()));
    return names;
}

struct Use
{
    QString file;
    int line;
    QString member;
};

// Every `c_window.<member>` outside the tests, and the handlers of a Connections item
// whose target is c_window.
QList<Use> bridgeUses()
{
    static const QRegularExpression member(QStringLiteral("\\bc_window\\s*\\.\\s*([A-Za-z_$][A-Za-z0-9_$]*)"));
    static const QRegularExpression connections(QStringLiteral("target\\s*:\\s*(?:window\\.)?c_window\\b"));
    static const QRegularExpression handler(QStringLiteral("\\bon([A-Z][A-Za-z0-9_]*)\\s*[:(]"));
    QList<Use> uses;
    QDirIterator it(sourceDir(), { QStringLiteral("*.js"), QStringLiteral("*.qml"), QStringLiteral("*.in") },
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(sourceDir()).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("tests/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        bool inBridgeConnections = false;
        int depth = 0;
        for (int n = 0; n < lines.size(); ++n) {
            const QString &text = lines.at(n);
            auto matches = member.globalMatch(text);
            while (matches.hasNext())
                uses.append({ relative, n + 1, matches.next().captured(1) });
            if (connections.match(text).hasMatch())
                inBridgeConnections = true;
            if (inBridgeConnections) {
                auto handlers = handler.globalMatch(text);
                while (handlers.hasNext()) {
                    const QString name = handlers.next().captured(1);
                    uses.append({ relative, n + 1, name.left(1).toLower() + name.mid(1) });
                }
                depth += text.count(QLatin1Char('{')) - text.count(QLatin1Char('}'));
                if (depth < 0) {
                    inBridgeConnections = false;
                    depth = 0;
                }
            }
        }
    }
    return uses;
}

} // namespace

class TestBridgeCalls : public QObject
{
    Q_OBJECT
private slots:
    void everyCallNamesAMember()
    {
        const QSet<QString> members = bridgeMembers();
        const QList<Use> uses = bridgeUses();
        // The scan itself must see the calls it is there to check.
        QSet<QString> seen;
        for (const Use &use : uses)
            seen.insert(use.member);
        QVERIFY2(seen.contains(QStringLiteral("getSetting")) && seen.contains(QStringLiteral("callFromURL")),
                 qPrintable(QStringList(seen.values()).join(QLatin1Char(' '))));

        QStringList unknown;
        for (const Use &use : uses) {
            if (!members.contains(use.member))
                unknown << QStringLiteral("%1:%2: c_window.%3").arg(use.file).arg(use.line).arg(use.member);
        }
        QVERIFY2(unknown.isEmpty(), qPrintable(QStringLiteral("calls the bridge does not offer:\n")
                                                + unknown.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestBridgeCalls)
#include "tst_bridgecalls.moc"
