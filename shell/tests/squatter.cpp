// Listens on a local socket name and prints what it receives: another user's process
// that took the name of this user's channel first.
#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    if (!server.listen(app.arguments().at(1))) {
        QTextStream(stderr) << "cannot listen: " << server.errorString() << "\n";
        return 1;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        QLocalSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QLocalSocket::readyRead, [socket] {
            QTextStream(stdout) << "received:" << socket->readAll() << Qt::endl;
            socket->write("ok\n");
        });
    });
    QTextStream(stdout) << "listening" << Qt::endl;
    return app.exec();
}
