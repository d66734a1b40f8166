// Two processes on loopback, a broadcaster and a viewer, signed in to the reference
// server and exchanging the connection's JSON through its socket namespaces; the viewer
// succeeds when pictures sent by the other process are decoded.
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>
#include <QtTest>

// Runs one executable in three roles. Without arguments it is the parent, which starts itself
// twice with --role=broadcaster and --role=viewer; each child loads a QML peer and stays in its
// event loop until that peer emits finished or a timer runs out. The slot here turns the peer's
// code into the child's exit code, and the parent passes only when the viewer exits normally with
// 0.
class RoleWatcher : public QObject
{
    Q_OBJECT
public slots:
    void onFinished(int code, const QString &why)
    {
        qInfo().noquote() << why;
        QCoreApplication::exit(code);
    }
};

static int runRole(const QString &role)
{
    const QString server = QString::fromLocal8Bit(qgetenv("MIRAVA_SERVER_URL"));
    QQmlEngine engine;
    engine.addImportPath(QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")));
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(MEDIAPEER_QML)));
    QScopedPointer<QObject> peer(component.create());
    // create() gives null when the QML cannot be loaded; 3 keeps that apart from the 4 of a
    // timeout.
    if (!peer) {
        qWarning().noquote() << component.errorString();
        return 3;
    }
    // The sample world: "streamer" is peer 7, "viewer" peer 41.
    const bool broadcaster = role == QLatin1String("broadcaster");
    peer->setProperty("role", role);
    peer->setProperty("serverUrl", server);
    peer->setProperty("username", broadcaster ? "streamer" : "viewer");
    peer->setProperty("otherId", broadcaster ? "41" : "7");
    RoleWatcher watcher;
    // The signal is declared in QML, so only the string form of connect can name it.
    QObject::connect(peer.data(), SIGNAL(finished(int,QString)), &watcher, SLOT(onFinished(int,QString)));
    QMetaObject::invokeMethod(peer.data(), "start");
    // The broadcaster waits longer than the viewer, so the sender does not give up first; both
    // limits stay under the parent's 45 s.
    QTimer::singleShot(broadcaster ? 40000 : 30000, qApp, [] {
        qWarning("gave up waiting");
        QCoreApplication::exit(4);
    });
    return QCoreApplication::exec();
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // "--role=" has 7 characters, so mid(7) of "--role=viewer" leaves "viewer".
    if (args.size() > 1 && args.at(1).startsWith(QLatin1String("--role=")))
        return runRole(args.at(1).mid(7));

    if (qEnvironmentVariableIsEmpty("MIRAVA_SERVER_URL")) {
        qWarning("MIRAVA_SERVER_URL is not set");
        return 1;
    }
    QProcess broadcaster, viewer;
    for (QProcess *p : { &broadcaster, &viewer })
        p->setProcessChannelMode(QProcess::ForwardedChannels);
    broadcaster.start(app.applicationFilePath(), { "--role=broadcaster" });
    viewer.start(app.applicationFilePath(), { "--role=viewer" });
    const bool viewerDone = viewer.waitForFinished(45000);
    // Only the viewer's result counts, so the broadcaster is simply stopped once the viewer is
    // done or late.
    broadcaster.kill();
    broadcaster.waitForFinished(5000);
    if (!viewerDone || viewer.exitStatus() != QProcess::NormalExit || viewer.exitCode() != 0) {
        qWarning("the viewer saw no pictures (exit %d)", viewer.exitCode());
        return 1;
    }
    qInfo("the viewer decoded pictures sent by the other process");
    return 0;
}

#include "tst_media_twoprocess.moc"
