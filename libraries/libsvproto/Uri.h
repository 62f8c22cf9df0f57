// A link as the report data carry it: the link type that the engine's link
// extraction assigned and the link text. On the wire: be32 size (8 + text
// length), the link type as a raw be32 without size header, then the text
// as a string of at most 255 bytes; each member is read only while fewer
// bytes than announced have been consumed. Debug text: type ":" text.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {

// What a link is; the engine's link extraction gives every link one of
// these, and the classification database answers per type.
enum UriType : std::uint32_t {
    URI_TYPE_WEB = 1,
    URI_TYPE_EMAIL = 4,
    URI_TYPE_PHONE = 8,
};

class Uri {
public:
    static constexpr unsigned int MAX_TEXT = 255;

    Uri() = default;
    Uri(std::uint32_t type, const std::string& text) : type(type), text(text) {}

    // A UriType; kept as the raw number so that a value this system does
    // not know reads back unchanged.
    std::uint32_t type = 0;
    std::string text;
};

bool operator==(const Uri& a, const Uri& b);
bool operator!=(const Uri& a, const Uri& b);
// Type, then text. The engine's link sets, which hold one link per text,
// order by the text alone with a comparator of their own.
bool operator<(const Uri& a, const Uri& b);

} // namespace svproto
} // namespace tamrix
