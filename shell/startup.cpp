#include "startup.h"

#include "heaprelease.h"
#include "instancechannel.h"
#include "soundoutput.h"
#include "terminationwatcher.h"
#include "translationloader.h"
#include "urlschemeregistration.h"
#include "window.h"

#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTranslator>
#include <QUrl>

#include <memory>

namespace {
// An installed program keeps its QML modules and the peer-connection backend in folders of
// its own beside it; the build tree has them in the program's folder, which the engine and
// the plugin loader search anyway.
void addInstalledFolders(QQmlApplicationEngine &engine)
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString qml = QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral(MIRAVA_QML_FROM_BINDIR)));
    if (QFileInfo(qml).isDir())
        engine.addImportPath(qml);
    const QString plugins = QDir::cleanPath(programDir.absoluteFilePath(QStringLiteral(MIRAVA_PLUGINS_FROM_BINDIR)));
    if (QFileInfo(plugins).isDir())
        QCoreApplication::addLibraryPath(plugins);
}
}

int Startup::run(int &argc, char **argv, const QUrl &rootDocument)
{
    qSetMessagePattern(QStringLiteral(
        "[%{time yyyy-MM-dd hh:mm:ss}] [%{type}] %{function} %{message}"));

    // Every HTTPS request of the process (interface, analytics) inherits this default.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QSslConfiguration::setDefaultConfiguration(tls);

    QCoreApplication::setOrganizationName(QStringLiteral("Mirava"));
    QCoreApplication::setOrganizationDomain(QStringLiteral(MIRAVA_ORGANIZATION_DOMAIN));
    QCoreApplication::setApplicationName(QStringLiteral("Mirava"));
    QCoreApplication::setApplicationVersion(QStringLiteral(MIRAVA_VERSION));

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    QGuiApplication app(argc, argv);
    // Declared before everything torn down after the loop, so it outlives that teardown.
    TerminationWatcher termination;
    QObject::connect(&termination, &TerminationWatcher::terminationRequested, &app, &QCoreApplication::quit);

    UrlSchemeRegistration registration;
    registration.registerProgram(QCoreApplication::applicationFilePath());

    // A clicked link while the program already runs belongs to the running instance.
    const QString address = InstanceChannel::addressIn(app.arguments());
    if (!address.isEmpty() && InstanceChannel::forward(address))
        return 0;

    QTranslator translator;
    TranslationLoader::load(translator, QLocale());
    app.installTranslator(&translator);

    std::unique_ptr<Window> window(new Window);
    std::unique_ptr<QQmlApplicationEngine> engine(new QQmlApplicationEngine);

    qputenv("QML_XHR_ALLOW_FILE_READ", "1");
    // Before the first video: its players read the sound sink from the environment.
    SoundOutput::prepare();

    window->setArguments(QCoreApplication::arguments().join(QLatin1Char(' ')));
    app.installEventFilter(window.get());
    engine->rootContext()->setContextProperty(QStringLiteral("c_window"), window.get());
    engine->addImportPath(QStringLiteral("qrc:/resources/qml/"));
    addInstalledFolders(*engine);

    // Addresses forwarded by later starts arrive like the platform's own file-open
    // events, so the bridge has one path for both.
    InstanceChannel channel;
    QObject::connect(&channel, &InstanceChannel::addressReceived, &app, [&app](const QString &url) {
        QCoreApplication::postEvent(&app, new QFileOpenEvent(QUrl(url)));
    });
    channel.listen();

    engine->load(rootDocument);
    if (engine->rootObjects().isEmpty())
        return -1;
    // Start-up's temporary work (shader compiles, parsing, decoding) goes back to the
    // system once the first screens are drawn, and each later burst once it has settled.
    HeapRelease heapRelease(qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst()));
    return app.exec();
}
