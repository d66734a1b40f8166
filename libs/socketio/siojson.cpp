/*
 * Converts between JSON text and SioMessage trees, with binary values kept outside the text as
 * numbered attachments. parse() lets the rapidjson reader drive TreeBuilder, which adds each value
 * to the innermost open container and writes the same document again as compact text. When the
 * reader is done, finish() gives each container its range of that text. In the other direction,
 * the write() functions walk a tree and put a placeholder where a binary value stood; its number
 * is the position in the attachment list, so both sides depend on that order.
 */
#include "siojson.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <rapidjson/error/en.h>

#include <cmath>

namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Builds the tree with an explicit stack while writing the compact text of the whole
// document once; every container keeps the span of that text it covers.
class TreeBuilder
{
public:
    TreeBuilder(const SioJson::Options &options) : m_options(options), m_writer(m_buffer) {}

    bool Null() { m_writer.Null(); return add(SioMessage::null()); }
    bool Bool(bool b) { m_writer.Bool(b); return add(SioMessage::boolean(b)); }
    // The parse flags deliver numbers as text through RawNumber(), so these exist to complete the
    // handler interface; returning false would stop the parse.
    bool Int(int) { return false; }
    bool Uint(unsigned) { return false; }
    bool Int64(int64_t) { return false; }
    bool Uint64(uint64_t) { return false; }
    bool Double(double) { return false; }
    bool RawNumber(const char *str, rapidjson::SizeType length, bool)
    {
        // The digits are copied as received, so the kept text does not lose precision: 1.10 stays
        // 1.10 there, whatever the tree holds.
        m_writer.RawValue(str, length, rapidjson::kNumberType);
        const QByteArray text = QByteArray::fromRawData(str, int(length));
        const bool whole = text.indexOf('.') < 0 && text.indexOf('e') < 0 && text.indexOf('E') < 0;
        bool ok = false;
        if (whole) {
            const qlonglong i = text.toLongLong(&ok);
            if (ok)
                return add(SioMessage::integer(i));
            // Reached by whole numbers outside the signed 64-bit range. 9223372036854775808 still
            // fits unsigned, so it is left out of its container unless bigIntegersAsDouble is set;
            // 18446744073709551616 fits neither and becomes a double.
            text.toULongLong(&ok);
            if (ok && !m_options.bigIntegersAsDouble)
                return add(nullptr);
        }
        const double d = text.toDouble(&ok);
        return add(SioMessage::floating(ok ? d : (text.startsWith('-') ? -HUGE_VAL : HUGE_VAL)));
    }
    bool String(const char *str, rapidjson::SizeType length, bool)
    {
        m_writer.String(str, length);
        // The explicit length keeps strings with an embedded zero character whole.
        return add(SioMessage::string(std::string(str, length)));
    }
    bool StartObject() { return open(SioMessage::object()); }
    bool Key(const char *str, rapidjson::SizeType length, bool)
    {
        m_writer.Key(str, length);
        // The key waits in the frame of its object until the value is complete, which may be many
        // callbacks later when the value is a container.
        m_stack.back().key.assign(str, length);
        return true;
    }
    bool EndObject(rapidjson::SizeType) { m_writer.EndObject(); return close(); }
    bool StartArray() { return open(SioMessage::array()); }
    bool EndArray(rapidjson::SizeType) { m_writer.EndArray(); return close(); }

    bool tooDeep() const { return m_tooDeep; }
    SioMessage::Ptr root() const { return m_root; }
    void finish()
    {
        // Done once at the end, since the buffer is still growing during the parse. All containers
        // share this one string: in [1,{"a":2}] the array covers 0 to 11 and the object 3 to 10.
        auto text = std::make_shared<const std::string>(m_buffer.GetString(), m_buffer.GetSize());
        for (const Span &s : m_spans)
            s.message->setReceivedJson(text, s.begin, s.end);
    }

private:
    struct Frame {
        SioMessage::Ptr container;
        std::string key;
        size_t begin;
    };
    struct Span {
        SioMessage::Ptr message;
        size_t begin;
        size_t end;
    };

    bool open(SioMessage::Ptr container)
    {
        // With maxDepth containers open, one more is refused. Returning false makes the reader
        // stop, and the flag lets parse() name the reason.
        if (int(m_stack.size()) >= m_options.maxDepth) {
            m_tooDeep = true;
            return false;
        }
        if (container->kind() == SioMessage::Object)
            m_writer.StartObject();
        else
            m_writer.StartArray();
        // The writer has just put out the bracket, after a comma if one was needed, so the
        // container begins one character before the current end.
        m_stack.push_back({std::move(container), std::string(), m_buffer.GetSize() - 1});
        return true;
    }

    bool close()
    {
        Frame frame = std::move(m_stack.back());
        // Popped before add() below, which must see the parent on top of the stack.
        m_stack.pop_back();
        m_spans.push_back({frame.container, frame.begin, m_buffer.GetSize()});
        SioMessage::Ptr value = frame.container;
        if (value->kind() == SioMessage::Object) {
            // A placeholder can be recognised only once its members are known, which is why a
            // container joins its parent on closing and not on opening.
            SioMessage::Ptr flag = value->member("_placeholder");
            if (flag && flag->kind() == SioMessage::Boolean && flag->toBool()) {
                value = resolve(*value);
            }
        }
        return add(std::move(value));
    }

    SioMessage::Ptr resolve(const SioMessage &placeholder) const
    {
        SioMessage::Ptr num = placeholder.member("num");
        const std::vector<QByteArray> *attachments = m_options.attachments;
        // With two attachments, num 0 and 1 are valid; 2, a negative number or a non-integer gives
        // null.
        if (!num || num->kind() != SioMessage::Integer || !attachments || num->toInt() < 0
            || num->toInt() >= qint64(attachments->size()))
            return nullptr;
        return SioMessage::binary(attachments->at(size_t(num->toInt())));
    }

    // A null value (an unresolvable placeholder) is left out of its container.
    bool add(SioMessage::Ptr value)
    {
        // The outermost value becomes the root. It can be null, if it is itself a placeholder that
        // cannot be resolved.
        if (m_stack.empty()) {
            m_root = std::move(value);
            return true;
        }
        Frame &top = m_stack.back();
        if (!value)
            return true;
        if (top.container->kind() == SioMessage::Array)
            top.container->items().push_back(std::move(value));
        else
            top.container->members().emplace_back(std::move(top.key), std::move(value));
        return true;
    }

    // Held by reference, so the options must outlive the builder.
    const SioJson::Options &m_options;
    rapidjson::StringBuffer m_buffer;
    JsonWriter m_writer;
    std::vector<Frame> m_stack;
    std::vector<Span> m_spans;
    SioMessage::Ptr m_root;
    bool m_tooDeep = false;
};

void writeValue(const SioMessage &m, JsonWriter &w, std::vector<QByteArray> *attachments, int &count)
{
    switch (m.kind()) {
    case SioMessage::Integer:
        w.Int64(m.toInt());
        break;
    case SioMessage::Double:
        if (std::isfinite(m.toDouble()))
            w.Double(m.toDouble());
        else
            w.Null(); // JSON has no infinities; JSON.stringify writes null too
        break;
    case SioMessage::String:
        w.String(m.toString().data(), rapidjson::SizeType(m.toString().size()));
        break;
    case SioMessage::Binary:
        w.StartObject();
        w.Key("_placeholder");
        w.Bool(true);
        w.Key("num");
        // count runs through the whole recursion, so placeholders are numbered in the order they
        // are written, matching the order of the list.
        w.Int(count++);
        w.EndObject();
        if (attachments)
            attachments->push_back(m.toBinary());
        break;
    case SioMessage::Array:
        w.StartArray();
        for (const SioMessage::Ptr &item : m.items()) {
            // Null pointers are skipped rather than written as null, so the items after them move
            // up.
            if (item)
                writeValue(*item, w, attachments, count);
        }
        w.EndArray();
        break;
    case SioMessage::Object:
        w.StartObject();
        for (const SioMessage::Member &member : m.members()) {
            if (!member.second)
                continue;
            w.Key(member.first.data(), rapidjson::SizeType(member.first.size()));
            writeValue(*member.second, w, attachments, count);
        }
        w.EndObject();
        break;
    case SioMessage::Boolean:
        w.Bool(m.toBool());
        break;
    case SioMessage::Null:
        w.Null();
        break;
    }
}

} // namespace

bool SioJson::parse(const char *data, size_t size, SioMessage::Ptr *out, std::string *error,
                    const Options &options)
{
    TreeBuilder builder(options);
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(data, size);
    // Iterative parsing keeps deep nesting off the call stack, and encoding validation makes
    // invalid UTF-8 a parse error.
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag
        | rapidjson::kParseValidateEncodingFlag;
    const rapidjson::ParseResult result = reader.Parse<flags>(stream, builder);
    if (!result) {
        // On failure *out is left untouched, and error may be null.
        if (error)
            *error = builder.tooDeep() ? "nesting too deep" : rapidjson::GetParseError_En(result.Code());
        return false;
    }
    builder.finish();
    *out = builder.root();
    return true;
}

std::string SioJson::write(const SioMessage &message, std::vector<QByteArray> *attachments)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    // Numbering continues after what the list already holds: with two attachments present, the
    // next placeholder gets num 2.
    int count = attachments ? int(attachments->size()) : 0;
    writeValue(message, writer, attachments, count);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Writes the items as one JSON array without needing a SioMessage around them; encodeEvent() uses
// it for the name and its arguments.
std::string SioJson::write(const std::vector<SioMessage::Ptr> &items, std::vector<QByteArray> *attachments)
{
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    int count = attachments ? int(attachments->size()) : 0;
    writer.StartArray();
    for (const SioMessage::Ptr &item : items) {
        if (item)
            writeValue(*item, writer, attachments, count);
    }
    writer.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}
