#pragma once

#include "siomessage.h"

#include <QByteArray>
#include <string>
#include <vector>

// JSON text <-> message trees. Parsing is iterative with a nesting limit, so hostile
// input costs bounded stack and time; binary placeholders resolve against attachments.
class SioJson
{
public:
    static constexpr int MaxDepth = 64;

    struct Options {
        // Attachments that placeholders {"_placeholder":true,"num":i} refer to.
        const std::vector<QByteArray> *attachments = nullptr;
        // Whole numbers above the signed 64-bit range but within the unsigned one: as a
        // double, or (for the text QML hands over) as no value.
        bool bigIntegersAsDouble = true;
        int maxDepth = MaxDepth;
    };

    // Parses text. Returns false with an error text on malformed input. On success *out is
    // the value, or null when the text stands for no value (an unresolvable placeholder).
    static bool parse(const char *data, size_t size, SioMessage::Ptr *out, std::string *error,
                      const Options &options);
    static bool parse(const std::string &text, SioMessage::Ptr *out, std::string *error,
                      const Options &options)
    {
        return parse(text.data(), text.size(), out, error, options);
    }

    // Compact JSON text. Binary values become placeholders numbered in the order met and are
    // appended to *attachments when given.
    static std::string write(const SioMessage &message, std::vector<QByteArray> *attachments = nullptr);
    static std::string write(const std::vector<SioMessage::Ptr> &items, std::vector<QByteArray> *attachments = nullptr);
};
