#pragma once

#include <QByteArray>
#include <QString>

// One socket.io packet (protocol 5) as carried in an Engine.IO message:
// <type>[<attachments>-][<nsp>,][<ack id>][<json>]
class SioPacket
{
public:
    enum Type { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };
    static constexpr int MaxAttachments = 1000;

    Type type = Event;
    QString nsp = QStringLiteral("/");
    qint64 ackId = -1;
    int attachments = 0;
    QByteArray payload; // JSON text, possibly empty

    // Decodes the text after the Engine.IO message type. False with a reason on bad input.
    static bool decode(const QByteArray &text, SioPacket *packet, QString *error);
    // The Engine.IO message text ("4" included).
    QByteArray encode() const;

    static QString normalizeNamespace(const QString &nsp);
};
