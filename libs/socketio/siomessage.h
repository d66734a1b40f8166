#pragma once

#include <QByteArray>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One value of an event's argument list. Arrays and objects decoded from the wire also
// remember their compact JSON text as received, so a receiver can pass an object on as
// text without re-serialising it (and without reordering its members).
class SioMessage
{
public:
    enum Kind { Integer = 0, Double = 1, String = 2, Binary = 3, Array = 4, Object = 5, Boolean = 6, Null = 7 };
    using Ptr = std::shared_ptr<SioMessage>;
    using Member = std::pair<std::string, Ptr>;

    static Ptr integer(qint64 value);
    static Ptr floating(double value);
    static Ptr string(std::string value);
    static Ptr binary(QByteArray value);
    static Ptr array(std::vector<Ptr> items = {});
    static Ptr object(std::vector<Member> members = {});
    static Ptr boolean(bool value);
    static Ptr null();

    Kind kind() const { return m_kind; }
    qint64 toInt() const { return m_int; }
    double toDouble() const { return m_double; }
    bool toBool() const { return m_bool; }
    const std::string &toString() const { return m_string; }
    const QByteArray &toBinary() const { return m_binary; }
    const std::vector<Ptr> &items() const { return m_items; }
    std::vector<Ptr> &items() { return m_items; }
    const std::vector<Member> &members() const { return m_members; }
    std::vector<Member> &members() { return m_members; }
    // The member's value, or null when there is none.
    Ptr member(const std::string &name) const;

    // Compact JSON text of an array or object: as received when decoded from the wire,
    // otherwise written from the tree (members in order, binary as placeholders).
    std::string json() const;
    void setReceivedJson(std::shared_ptr<const std::string> text, size_t begin, size_t end);

private:
    explicit SioMessage(Kind kind) : m_kind(kind) {}

    Kind m_kind;
    qint64 m_int = 0;
    double m_double = 0;
    bool m_bool = false;
    std::string m_string;
    QByteArray m_binary;
    std::vector<Ptr> m_items;
    std::vector<Member> m_members;
    std::shared_ptr<const std::string> m_text;
    size_t m_textBegin = 0;
    size_t m_textEnd = 0;
};
