// libFuzzer target: socket.io packet decoding, JSON to message trees with placeholders,
// and the Router item's conversions both ways. Any input must neither crash nor hang.
#include "siojson.h"
#include "siopacket.h"
#include "socketiopayload.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace {
// Swallows Qt's log output, so that malformed inputs do not flood the fuzzer's.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

// Visits the whole tree and asks each array and object for its text, which exercises the slices
// remembered from parsing.
void walk(const SioMessage &m, int depth)
{
    // The root counts as depth 1, so 64 nested containers put a scalar inside the innermost at
    // depth 65, which still passes. Depth 66 traps.
    if (depth > SioJson::MaxDepth + 1)
        __builtin_trap(); // the nesting limit did not hold
    if (m.kind() == SioMessage::Array || m.kind() == SioMessage::Object) {
        (void)m.json();
        for (const auto &item : m.items())
            walk(*item, depth + 1);
        for (const auto &member : m.members())
            walk(*member.second, depth + 1);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The initialiser of a static runs once per process, so the handler is installed on the first
    // input only.
    static bool once = (qInstallMessageHandler(quiet), true);
    (void)once;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));

    SioPacket packet;
    QString error;
    if (SioPacket::decode(bytes, &packet, &error)) {
        (void)packet.encode();
        // Two attachments let placeholders 0 and 1 resolve, while higher numbers take the
        // unresolvable path.
        const std::vector<QByteArray> attachments = {QByteArray("a"), QByteArray(3, '\0')};
        SioJson::Options options;
        options.attachments = &attachments;
        SioMessage::Ptr value;
        std::string jsonError;
        // A successful parse can still leave value null, hence the second test.
        if (SioJson::parse(packet.payload.constData(), size_t(packet.payload.size()), &value, &jsonError, options)
            && value) {
            walk(*value, 1);
            std::vector<QByteArray> out;
            (void)SioJson::write(*value, &out);
            // Only an array has the items that toText() takes as an argument list.
            if (value->kind() == SioMessage::Array)
                (void)SocketIOPayload::toText(QStringLiteral("e"), value->items());
        }
    }

    // The same bytes are also tried as JSON text from QML, whether or not they decoded as a
    // packet.
    const SioMessage::Ptr fromQml = SocketIOPayload::fromJsonText(QString::fromUtf8(bytes));
    if (fromQml) {
        walk(*fromQml, 1);
        (void)SioJson::write(*fromQml);
    }
    return 0;
}
