// Fixtures for the script-host tests: the reference server's address, a TCP server
// that records what it is sent and never answers (so requests run into their time limit
// and their bytes can be checked), an HTTP receiver that answers with chosen statuses,
// a count of an object's live children by class, and the test's home folder.
#include "httpreceiver.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>

class SilentServer : public QTcpServer
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QString received READ received NOTIFY receivedChanged)

public:
    explicit SilentServer(QObject *parent) : QTcpServer(parent)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    m_received += QString::fromUtf8(socket->readAll());
                    emit receivedChanged();
                });
            }
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    QString received() const { return m_received; }
    Q_INVOKABLE void clear() { m_received.clear(); }

signals:
    void receivedChanged();

private:
    QString m_received;
};

class ObjectProbe : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // Children of parent (at any depth) whose class is or derives from className.
    Q_INVOKABLE int liveChildren(QObject *parent, const QString &className) const
    {
        if (!parent)
            return -1;
        int count = 0;
        const QList<QObject *> all = parent->findChildren<QObject *>();
        for (QObject *child : all)
            count += child->inherits(className.toLatin1().constData()) ? 1 : 0;
        return count;
    }
};

void miravaQuickTestSetup(QQmlEngine *engine)
{
    engine->rootContext()->setContextProperty("receiver", new HttpReceiver(engine));
    engine->rootContext()->setContextProperty("probe", new ObjectProbe(engine));
    auto *silent = new SilentServer(engine);
    engine->rootContext()->setContextProperty("silentServer", silent);
    engine->rootContext()->setContextProperty("silentUrl", silent->url());
    engine->rootContext()->setContextProperty("homeFolder", QDir::homePath());
    engine->rootContext()->setContextProperty("serverUrl",
        QString::fromLocal8Bit(qgetenv("MIRAVA_SERVER_URL")));
}

#include "scripthostfixture.moc"
