#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Hands mirava:// addresses from a second start to the running instance of the same
// user over a local socket. Only such an address is accepted; nothing else a second
// start says is obeyed.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Per user: in the user's private runtime folder where there is one, and named
    // after the user id in any case.
    static QString serverName();
    // The first argument that is a mirava:// address, or empty text.
    static QString addressIn(const QStringList &arguments);
    static bool isAddress(const QString &text);
    // True once the running instance confirmed it received the address. Connecting and
    // writing take no time of the running instance; its answer may wait while it is busy
    // for a few seconds (the first load of the media framework builds its plugin
    // registry on the interface's thread), and a second instance is worse than a wait.
    static bool forward(const QString &address, int timeoutMs = 2000, int answerTimeoutMs = 15000);

    bool listen();

signals:
    void addressReceived(const QString &address);

private:
    void accept();
    void readFrom(QLocalSocket *socket);
    static bool samePeerUser(QLocalSocket *socket);

    QLocalServer *m_server;
};
