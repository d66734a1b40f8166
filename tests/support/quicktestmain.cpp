// One runner for every Qt Quick Test folder. A test that needs native objects in its
// engine (the host bridge, fixtures) defines miravaQuickTestSetup() in its own sources.
#include <QtQuickTest>
#include <QQmlEngine>
#include <QQmlContext>

void miravaQuickTestSetup(QQmlEngine *engine) __attribute__((weak));

class MiravaQuickTestSetup : public QObject
{
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QString::fromLocal8Bit(qgetenv("MIRAVA_BIN_DIR")));
        if (miravaQuickTestSetup)
            miravaQuickTestSetup(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(mirava, MiravaQuickTestSetup)

#include "quicktestmain.moc"
