/*
 * Builds message values through one factory per kind and hands out their JSON text. A factory
 * fills the field of its own kind and leaves the others at their defaults, so a getter of another
 * kind yields 0, false or an empty container. For the text, json() prefers the slice that
 * setReceivedJson() attached and otherwise has SioJson write the tree.
 */
#include "siomessage.h"
#include "siojson.h"

SioMessage::Ptr SioMessage::integer(qint64 value)
{
    Ptr m(new SioMessage(Integer));
    m->m_int = value;
    return m;
}

SioMessage::Ptr SioMessage::floating(double value)
{
    Ptr m(new SioMessage(Double));
    m->m_double = value;
    return m;
}

SioMessage::Ptr SioMessage::string(std::string value)
{
    Ptr m(new SioMessage(String));
    m->m_string = std::move(value);
    return m;
}

SioMessage::Ptr SioMessage::binary(QByteArray value)
{
    Ptr m(new SioMessage(Binary));
    m->m_binary = std::move(value);
    return m;
}

SioMessage::Ptr SioMessage::array(std::vector<Ptr> items)
{
    Ptr m(new SioMessage(Array));
    m->m_items = std::move(items);
    return m;
}

SioMessage::Ptr SioMessage::object(std::vector<Member> members)
{
    Ptr m(new SioMessage(Object));
    m->m_members = std::move(members);
    return m;
}

SioMessage::Ptr SioMessage::boolean(bool value)
{
    Ptr m(new SioMessage(Boolean));
    m->m_bool = value;
    return m;
}

SioMessage::Ptr SioMessage::null()
{
    return Ptr(new SioMessage(Null));
}

// Scans in member order, so of duplicate names the first one wins. A value that is not an object
// has no members and gives null.
SioMessage::Ptr SioMessage::member(const std::string &name) const
{
    for (const Member &m : m_members) {
        if (m.first == name)
            return m.second;
    }
    return nullptr;
}

std::string SioMessage::json() const
{
    // The attached text takes precedence, so later changes through items() or members() do not
    // show up in it.
    if (m_text)
        return m_text->substr(m_textBegin, m_textEnd - m_textBegin);
    return SioJson::write(*this);
}

// The range is half-open and the buffer is shared, so nested values can point into one text. In
// [1,{"a":2}] the object has begin 3 and end 10, which json() cuts out as 7 characters.
void SioMessage::setReceivedJson(std::shared_ptr<const std::string> text, size_t begin, size_t end)
{
    m_text = std::move(text);
    m_textBegin = begin;
    m_textEnd = end;
}
