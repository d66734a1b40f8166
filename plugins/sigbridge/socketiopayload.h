#pragma once

#include "siomessage.h"

#include <QString>
#include <vector>

// The conversions between the item's text payloads and the client's message trees.
class SocketIOPayload
{
public:
    // JSON text from QML to the event's argument (null when nothing is to be sent). Text
    // that does not parse becomes a JSON null.
    static SioMessage::Ptr fromJsonText(const QString &text);
    // The first argument of an incoming event as the text QML receives: strings as they
    // are, objects as their JSON text as received, anything else as a JSON object naming
    // the event and the kind.
    static QString toText(const QString &name, const std::vector<SioMessage::Ptr> &args);
};
