/*
 * Converts in both directions without keeping state: outgoing text is parsed into at most one
 * argument, and an incoming event is reduced to its first argument as text, with a small JSON
 * report for kinds that have no text form.
 */
#include "socketiopayload.h"
#include "siojson.h"

#include <QDebug>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

SioMessage::Ptr SocketIOPayload::fromJsonText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    SioJson::Options options; // no attachments: placeholders give no value
    // With this off, 9223372036854775808 (2^63) gives no value, so the event goes out without
    // arguments.
    options.bigIntegersAsDouble = false;
    SioMessage::Ptr value;
    std::string error;
    // A failed parse gives a JSON null, unlike a parse that succeeds without a value, which leaves
    // the pointer empty.
    if (!SioJson::parse(utf8.constData(), size_t(utf8.size()), &value, &error, options))
        return SioMessage::null();
    return value;
}

QString SocketIOPayload::toText(const QString &name, const std::vector<SioMessage::Ptr> &args)
{
    // An event without arguments is treated as one null argument.
    const SioMessage::Ptr first = args.empty() ? SioMessage::null() : args.front();
    if (first->kind() == SioMessage::String)
        return QString::fromStdString(first->toString());
    if (first->kind() == SioMessage::Object)
        return QString::fromStdString(first->json());
    qDebug().noquote().nospace() << "@warning - Messeges type is not soporte. (" << name << ") " << int(first->kind());
    // The same facts as JSON, so that the script side can parse it.
    rapidjson::StringBuffer buffer;
    // The writer escapes quotes and control characters in the event name.
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const QByteArray utf8 = name.toUtf8();
    writer.StartObject();
    writer.Key("success");
    writer.Bool(false);
    writer.Key("name");
    writer.String(utf8.constData(), rapidjson::SizeType(utf8.size()));
    writer.Key("flag");
    writer.Int(int(first->kind()));
    writer.EndObject();
    return QString::fromUtf8(buffer.GetString(), int(buffer.GetSize()));
}
