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

class Uri {
public:
    static constexpr unsigned int MAX_TEXT = 255;

    Uri() = default;
    Uri(std::uint32_t type, const std::string& text) : type(type), text(text) {}

    std::uint32_t type = 0;
    std::string text;
};

bool operator==(const Uri& a, const Uri& b);
bool operator!=(const Uri& a, const Uri& b);
// Type, then text.
bool operator<(const Uri& a, const Uri& b);

} // namespace svproto
} // namespace tamrix
