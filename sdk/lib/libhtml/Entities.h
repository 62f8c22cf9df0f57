// Character references of HTML text: "&name;", "&#decimal;" and
// "&#xhex;", each decoded into exactly one byte (Latin-1 where the character
// has one, an ASCII look-alike otherwise; "?" for unknown names and numbers
// of 255 and more). Names are runs of ASCII letters, looked up
// case-sensitively; a known name needs no ";" ("&copy2024" is the
// copyright byte followed by "2024"). Given a stream at "&"; produces the
// byte and leaves the stream after the reference. decodeEntity throws
// ParseFailure ("Empty sequence", "Invalid entity", "';' expected") or the
// number parser's "numeric overflow"; tryDecodeEntity reports the same
// failures by its result, without an exception.
#pragma once

#include "libbase/MapLiteral.h"

#include <functional>
#include <string>

namespace tamrix {
namespace html {

class MemoryStream;

typedef std::map<std::string, char, std::less<>> EntityMap;

// The 254 named references.
extern const EntityMap ENTITY_MAP;

unsigned char decodeEntity(MemoryStream& stream);
// False where decodeEntity throws; the stream position is then unspecified.
bool tryDecodeEntity(MemoryStream& stream, unsigned char& decoded);

} // namespace html
} // namespace tamrix
