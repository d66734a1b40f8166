#include "startup.h"

#include "instancechannel.h"
#include "terminationwatcher.h"
#include "translationloader.h"
#include "urlschemeregistration.h"
#include "window.h"

#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTranslator>
#include <QUrl>

#include <memory>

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

    window->setArguments(QCoreApplication::arguments().join(QLatin1Char(' ')));
    app.installEventFilter(window.get());
    engine->rootContext()->setContextProperty(QStringLiteral("c_window"), window.get());
    engine->addImportPath(QStringLiteral("qrc:/resources/qml/"));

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
    return app.exec();
}
