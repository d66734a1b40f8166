/*
 * Translates between a packet's fields and its wire text. decode() walks one index through the
 * text in the fixed order type, attachment count, namespace, ack id, and leaves the rest as
 * payload without looking into it. encode() writes the same parts in the same order but puts the
 * Engine.IO "4" in front, which decode() expects to be gone already. Optional parts that are
 * absent become "/" and -1.
 */
#include "siopacket.h"

// Gives a namespace its leading slash: "" becomes "/", "8" becomes "/8", and "/8" stays as it is.
QString SioPacket::normalizeNamespace(const QString &nsp)
{
    if (nsp.isEmpty())
        return QStringLiteral("/");
    if (!nsp.startsWith(QLatin1Char('/')))
        return QLatin1Char('/') + nsp;
    return nsp;
}

// Fields are written as they are read, so after a false return *packet may be partly filled.
bool SioPacket::decode(const QByteArray &text, SioPacket *packet, QString *error)
{
    const int size = text.size();
    int i = 0;
    // This check keeps the cast to Type below within the enum's values 0 to 6.
    if (size < 1 || text[0] < '0' || text[0] > '6') {
        *error = QStringLiteral("unknown packet type");
        return false;
    }
    packet->type = Type(text[0] - '0');
    i = 1;
    packet->attachments = 0;
    if (packet->type == BinaryEvent || packet->type == BinaryAck) {
        const int dash = text.indexOf('-', i);
        // The count takes one to six characters: in "51-[...]" the dash is at 2 and the count is
        // 1.
        if (dash < 0 || dash == i || dash - i > 6) {
            *error = QStringLiteral("bad attachment count");
            return false;
        }
        bool ok = false;
        const int count = text.mid(i, dash - i).toInt(&ok);
        if (!ok || count < 0 || count > MaxAttachments) {
            *error = QStringLiteral("bad attachment count");
            return false;
        }
        packet->attachments = count;
        i = dash + 1;
    }
    packet->nsp = QStringLiteral("/");
    if (i < size && text[i] == '/') {
        int comma = text.indexOf(',', i);
        if (comma < 0)
            comma = size; // "41/7" without the comma is seen in the wild
        packet->nsp = QString::fromUtf8(text.constData() + i, comma - i);
        // Without a comma, comma equals size, and qMin keeps the index from passing the end.
        i = qMin(comma + 1, size);
    }
    packet->ackId = -1;
    // Digits at this point are the ack id, as an event's payload opens with a bracket: 213["a"]
    // gives type 2, id 13 and payload ["a"].
    int digits = i;
    while (digits < size && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits > i) {
        // Fifteen digits always fit a qint64, so the conversion below cannot overflow.
        if (digits - i > 15) {
            *error = QStringLiteral("bad ack id");
            return false;
        }
        packet->ackId = text.mid(i, digits - i).toLongLong();
        i = digits;
    }
    packet->payload = text.mid(i);
    return true;
}

QByteArray SioPacket::encode() const
{
    QByteArray out;
    out.reserve(payload.size() + nsp.size() + 16);
    out += '4';
    out += char('0' + type);
    if (type == BinaryEvent || type == BinaryAck) {
        out += QByteArray::number(attachments);
        out += '-';
    }
    // The root namespace is left out, and decode() fills it in again. Event 13 on /7 with payload
    // ["a"] becomes 42/7,13["a"].
    if (nsp != QLatin1String("/")) {
        out += nsp.toUtf8();
        out += ',';
    }
    if (ackId >= 0)
        out += QByteArray::number(ackId);
    out += payload;
    return out;
}
